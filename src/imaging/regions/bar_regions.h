// Finds patches of parallel edges: linear, postal and stacked symbols.
#pragma once

#include <vector>

#include "imaging/regions/candidate.h"

namespace NSZentrova::regions {

// Regions in the pixels of the level, with everything but `scale` and `sharpness` set. One symbol may give several.
// Without `withShortBars`, patches are grown only from cells that show their bars by themselves, which is enough for
// symbols of long bars in focus.
std::vector<ZVRegion> FindBarRegions(const Level& level, bool withShortBars);

}  // namespace NSZentrova::regions
