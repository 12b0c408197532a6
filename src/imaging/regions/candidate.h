// What the searches of the region finder share.
#pragma once

#include "foundation/deadline.h"
#include "foundation/region.h"
#include "imaging/regions/edge_cells.h"

namespace NSZentrova::regions {

// One pyramid level as the searches see it.
struct Level {
    const ZVImage& grey;
    const EdgeCells& cells;
    Deadline deadline{};  // once it has passed, a search offers no more regions
};

// The angle of a ZVRegion whose bars run along `direction`.
inline float RegionAngle(ZVPoint direction) { return WrapAngle(-AngleOf(direction), kPi); }

// ZVRegion::score: the share of the edge energy that lies across the dominant direction.
inline float ScoreOf(const EdgeSums& sums) { return (1 + sums.BarCoherence()) / 2; }

}  // namespace NSZentrova::regions
