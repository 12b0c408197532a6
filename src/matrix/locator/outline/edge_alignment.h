#pragma once

#include <array>
#include <optional>

#include "foundation/fit.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {

// Pulls each side of an outline that lies just outside a symbol onto the outer edge of its ink. None when a side has
// too little ink within an eighth of the way to the opposite one.
std::optional<ZVQuad> AlignBoundaryByProximity(const ZVQuad& outline, const Ink& ink);

// The corners between four sides in order around an outline: corner k is where side k starts.
std::optional<ZVQuad> IntersectSides(const std::array<ZVLine, 4>& sides);

}  // namespace NSZentrova::ZVCommon2D
