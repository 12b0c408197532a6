// The outline of a square or rectangular symbol, found without a finder pattern.
#pragma once

#include <optional>

#include "foundation/image.h"
#include "foundation/region.h"
#include "model/config.h"

namespace NSZentrova {

enum class Polarity { kDarkOnLight, kLightOnDark, kEither };

struct Boundary2DResult {
    ZVQuad boundary;  // clockwise; the first side runs in the direction of the region's angle
    bool inverted = false;
    bool aligned = false;  // the sides were fitted to the symbol's edges, not merely drawn between its corners
};

namespace ZVCommon2D {

// Grows a box from the middle of the region, turned to its angle, until every side is clear of ink, and tightens it
// onto the symbol. The box starts at `searchPercent` of the region's shortest side each way. The region is in the
// pixels of `image`. None when there is no ink, or it reaches the image's border or far beyond the region.
std::optional<Boundary2DResult> DetectBoundaries(const Config& config, const ZVImage& image, const ZVRegion& region,
                                                 float searchPercent, int threshold, Polarity polarity);

// Midway between the darkest and the lightest grey in the middle of a region.
int BlockThreshold(const ZVImage& image, const ZVQuad& region);

}  // namespace ZVCommon2D
}  // namespace NSZentrova
