// What a single line across a region says about its bars.
#pragma once

#include "foundation/image.h"

namespace NSZentrova::regions {

struct BarProfile {
    int edges = 0;
    float meanRun = 0;  // pixels from one bar's middle to the next space's
    float longestRun = 0;
    float contrast = 0;  // of the wide elements, in greys
    // The percentage of that contrast which the narrow elements lose: near 0 in focus, above 40 when they run together.
    // It becomes the region's `sharpness`, which decoders take as the call for sharpening.
    float contrastLoss = 0;
};

// Follows the grey values from one point to the other.
BarProfile MeasureBars(const ZVImage& grey, ZVPoint from, ZVPoint to);

// How many pixels bars like those of `profile` go on from `end` along the unit vector `outward`, up to `limit`.
float BarsContinueFor(const ZVImage& grey, const BarProfile& profile, ZVPoint end, ZVPoint outward, float limit);

}  // namespace NSZentrova::regions
