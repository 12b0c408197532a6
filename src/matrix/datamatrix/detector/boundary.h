#pragma once

#include <optional>

#include "foundation/deadline.h"
#include "matrix/datamatrix/detector/outline.h"
#include "matrix/locator/outline/boundary.h"

namespace NSZentrova::datamatrix {

// Finds the outline of a symbol in a region, which is in the pixels of `image`, and with it the symbol's size and
// which way it is turned. Once the deadline has passed, no further way of outlining is tried.
std::optional<SymbolOutline> DetectBoundaries(const Config& config, const ZVImage& image, const ZVRegion& region,
                                              int threshold, Polarity polarity, Deadline deadline = {});

}  // namespace NSZentrova::datamatrix
