#pragma once

#include <vector>

#include "matrix/locator/ink.h"

namespace NSZentrova::datamatrix {

struct EdgeModule {
    ZVPoint center;
    bool isInk = false;
    bool measured = true;  // false for a module restored where its neighbours had run together
};

// The modules along a segment on a side of a symbol, in order and of alternating colour. A solid side counts as a
// single module. Empty for a line that is neither solid nor a regular clock pattern.
std::vector<EdgeModule> GetModulesFromEdge(const Ink& ink, ZVPoint start, ZVPoint end);

}  // namespace NSZentrova::datamatrix
