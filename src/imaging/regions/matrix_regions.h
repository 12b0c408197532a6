// Finds boxes of dense edges with a quiet zone around them: matrix symbols.
#pragma once

#include <vector>

#include "imaging/regions/candidate.h"

namespace NSZentrova::regions {

// Regions in the pixels of the level, with everything but `scale` and `sharpness` set. Every row of the level's edge
// magnitudes is read.
std::vector<ZVRegion> FindMatrixRegions(const Level& level, const ZVImage& magnitudes);

}  // namespace NSZentrova::regions
