#pragma once

#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"

namespace NSZentrova {

// The detector sees a small copy of the frame and answers with a rectangle, while reading needs the zone's top and
// bottom to within a fifth of a character, in perspective too. This moves the sides of `box` (clockwise) onto the text
// of a one-byte frame. The box comes back as it is when that many lines are not found in it, or when the deadline
// passes first.
ZVQuad FitZoneToText(const ZVImage& grey, const ZVQuad& box, int lines, Deadline deadline = {});

// The same fit, and before it, where the zone's text runs on well beyond an end of the box, the fit reaching along the
// text to its end. The box alone when that many lines are not found in it.
std::vector<ZVQuad> FitZoneToTextAlong(const ZVImage& grey, const ZVQuad& box, int lines, Deadline deadline = {});

}  // namespace NSZentrova
