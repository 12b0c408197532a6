// Adds one detail coefficient to a level as its synthesis pattern: the product of the LeGall 5/3 filters along both
// axes, cut off at the borders. A level has at least ten samples each way.
#pragma once

#include <cstdint>

#include "parsers/wi/geometry.h"

namespace NSZentrova::wi {

// A grey level is 32 units at full size and twice as many with every coarser level. Sums wrap around.
using CoefficientPlane = Plane<int32_t>;
using BytePlane = Plane<uint8_t>;

constexpr int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

void WiAddPatternInts(CoefficientPlane& plane, const Band& band, Position position, int32_t value);
// The same in whole grey levels, clamped to 0..255 after every coefficient.
void WiAddPatternBytes(BytePlane& plane, const Band& band, Position position, int32_t value);

}  // namespace NSZentrova::wi
