#pragma once

#include <optional>

#include "matrix/datamatrix/detector/outline.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::datamatrix {

// Recognises a nearly square symbol whose outer sides are damaged or missing: counts the modules across its outline
// and fits the frames of the next larger size to them.
std::optional<SymbolOutline> AnalyzeGrid(const ZVQuad& boundary, const Ink& ink);

}  // namespace NSZentrova::datamatrix
