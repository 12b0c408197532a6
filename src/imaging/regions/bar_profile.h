// What a single line across a region says about its bars.
#pragma once

#include "foundation/image.h"

namespace NSZentrova::regions {

struct BarProfile {
    int edges = 0;
    // The percentage of the full contrast that the narrow elements lose: near 0 in focus, above 40 when they run
    // together. It becomes the region's `sharpness`, which decoders take as the call for sharpening.
    float contrastLoss = 0;
};

// Follows the grey values from one point to the other.
BarProfile MeasureBars(const ZVImage& grey, ZVPoint from, ZVPoint to);

}  // namespace NSZentrova::regions
