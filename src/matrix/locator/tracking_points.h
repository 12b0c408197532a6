// The centres of the modules along a line of alternating modules.
#pragma once

#include <optional>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova::ZVCommon2D {

// One point for each module from the outer edge of one QR finder to that of the next: seven across the finder centred
// at `from`, `count` on the timing pattern, which runs on the side facing `third`, and seven across the finder at
// `to`. The points of a finder that has not the proportions of one are not `valid`.
std::optional<std::vector<ZVPoint>> GetTrackingPoints(const ZVImage& image, ZVPoint from, ZVPoint to, ZVPoint third,
                                                      int threshold, int count);

// The middles of up to `count` runs between two points, leaving out the runs that the points lie in. `step` is the
// distance between samples. Empty when a run is far from the length that `count` of them would have.
std::vector<ZVPoint> GetTrackingPointsUniversal(const ZVImage& image, ZVPoint start, ZVPoint end, float step, int count,
                                                int threshold);

}  // namespace NSZentrova::ZVCommon2D
