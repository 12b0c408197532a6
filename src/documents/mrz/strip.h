#pragma once

#include <optional>

#include "documents/mrz/pix.h"
#include "foundation/deadline.h"
#include "foundation/transform.h"

namespace NSZentrova {

// The length of a zone over its height.
inline constexpr int kShortestZone = 3;
inline constexpr int kLongestZone = 20;

// The same corners, from one at which a long side starts.
ZVQuad LongSideFirst(const ZVQuad& zone);

// An image whose pixels are taken from where `toFrame` puts them in a one-byte frame, and are black outside it. The
// rows not yet made when the deadline passes stay black too, so a caller that sets one looks at it afterwards.
ZVImage Warp(const ZVImage& grey, const TransformationMatrix& toFrame, int width, int height, Deadline deadline = {});

// A machine-readable zone, level and black on white, though perhaps upside down.
struct ZoneStrip {
    PixPtr pix;
    ZVQuad corners;  // of the strip in the frame, clockwise from the strip's top left
};

// How the strip's greys are mapped to ink and paper: from levels of the whole strip, from those round each pixel, or
// from those of the whole strip with more of the greys taken for ink (see illumination.h); or from levels of the whole
// strip, with the gaps between characters printed lower than their pitch narrowed (none where they are not).
enum class Levelling { kStripWide, kLocal, kStripWideBold, kStripWideCloser };

// Cuts the zone out of a one-byte frame, along the longer sides of `zone` (clockwise), scaled so that it is
// `targetHeight` pixels high with a narrow margin. None when there is no text, or when the deadline passes before the
// strip is whole: a strip cut short may hold part of the zone, or a part grown too little.
std::optional<ZoneStrip> normalizeQuadToRect(const ZVImage& grey, const ZVQuad& zone, int targetHeight,
                                             Levelling levelling = Levelling::kStripWide, Deadline deadline = {});

}  // namespace NSZentrova
