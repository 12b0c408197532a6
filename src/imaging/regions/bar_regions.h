// Finds patches of parallel edges: linear, postal and stacked symbols.
#pragma once

#include <vector>

#include "imaging/regions/candidate.h"

namespace NSZentrova::regions {

// Regions in the pixels of the level, with everything but `scale` and `sharpness` set. One symbol may give several.
std::vector<ZVRegion> FindBarRegions(const Level& level);

}  // namespace NSZentrova::regions
