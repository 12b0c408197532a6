#pragma once

#include "foundation/image.h"

namespace NSZentrova::ZVCanny {

// Canny's edges of a one-byte image: 255 on an edge and 0 elsewhere. The thresholds apply to gradients scaled so that
// the strongest is at least 255: an edge starts where one reaches `high`, and goes on while they reach `low`.
ZVImage process(const ZVImage& grey, int low, int high);

}  // namespace NSZentrova::ZVCanny
