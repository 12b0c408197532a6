#pragma once

#include <optional>

#include "documents/mrz/pix.h"
#include "foundation/transform.h"

namespace NSZentrova {

// The length of a zone over its height.
inline constexpr int kShortestZone = 3;
inline constexpr int kLongestZone = 20;

// The same corners, from one at which a long side starts.
ZVQuad LongSideFirst(const ZVQuad& zone);

// An image whose pixels are taken from where `toFrame` puts them in a one-byte frame, and are black outside it.
ZVImage Warp(const ZVImage& grey, const TransformationMatrix& toFrame, int width, int height);

// A machine-readable zone, level and black on white, though perhaps upside down.
struct ZoneStrip {
    PixPtr pix;
    ZVQuad corners;  // of the strip in the frame, clockwise from the strip's top left
};

// Cuts the zone out of a one-byte frame, along the longer sides of `zone` (clockwise), scaled so that it is
// `targetHeight` pixels high with a narrow margin. None when there is no text.
std::optional<ZoneStrip> normalizeQuadToRect(const ZVImage& grey, const ZVQuad& zone, int targetHeight);

}  // namespace NSZentrova
