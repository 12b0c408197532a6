// Refines where a linear symbol is said to be. Sides 0-1 and 3-2 of its quadrilateral cross the bars.
#pragma once

#include <vector>

#include "foundation/image.h"

namespace NSZentrova::linear {

// Moves the sides that cross the bars outward for as long as they show the same bars as a line just inside them.
void ExpandLocationByLinesSimilarity(const ZVImage& image, ZVQuad& corners);

// Rebuilds the corners of a bent or skewed symbol from its outline, in which point i faces point n - 1 - i, and thins
// the outline. False, and nothing changed, for fewer than eight points.
bool CorrectLocation(ZVQuad& corners, std::vector<ZVPoint>& outline);

}  // namespace NSZentrova::linear
