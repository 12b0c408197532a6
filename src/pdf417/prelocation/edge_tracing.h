#pragma once

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "foundation/region.h"
#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// A grey image with its gradient images, all of one size.
struct EdgeImages {
    const ZVImage& grey;
    const ZVImage& angles;
    const ZVImage& magnitudes;
};

// Follows the edges that `probeCount` probes meet on their way across the bars of the region, and returns those longer
// than `minLength` pixels. In a stacked symbol the longest are the boundaries of its columns, as every codeword ends
// in a space and begins with a bar. The region is in the pixels of the images. None when the deadline passes first.
MagnitudeLines ZVFindNormalLines(const EdgeImages& images, const ZVRegion& region, int probeCount, float minLength,
                                 Deadline deadline = {});

}  // namespace NSZentrova::pdf417
