#pragma once

#include <optional>

#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"

namespace NSZentrova::ZVCommon2D {

constexpr int kMaxCrossCheckDirections = 64;

// Confirms a QR finder along `directions` diameters (a multiple of 4) and measures its size, colour and corners.
// `radius` bounds the walks and should be about the pattern's width.
std::optional<ZVFinder> QRCrossCheck(const ZVImage& image, ZVPoint center, int radius, int directions, int threshold);

}  // namespace NSZentrova::ZVCommon2D
