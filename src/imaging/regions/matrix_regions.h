// Finds boxes of dense edges with a quiet zone around them: matrix symbols.
#pragma once

#include <vector>

#include "imaging/regions/candidate.h"

namespace NSZentrova::regions {

// Regions in the pixels of the level, with everything but `scale` and `sharpness` set. Every row of the level's edge
// magnitudes is read. A box whose shorter side grows beyond `widest` pixels is left for a coarser level, where it takes
// half as many steps to grow. Regions that promise less than `leastPromise` are not offered.
std::vector<ZVRegion> FindMatrixRegions(const Level& level, const ZVImage& magnitudes, float widest,
                                        float leastPromise);

}  // namespace NSZentrova::regions
