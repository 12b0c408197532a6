#pragma once

#include "foundation/image.h"

namespace NSZentrova::DocumentDetection {

// The Tenengrad measure of focus on the strongest edges only, tile by tile, so that blank paper does not count against
// a picture. Tiles whose edges all run one way, as camera shake leaves them, are marked down. The arguments are the
// gradient images of one picture; the result is 0 when it has no edges.
float TenengradTrimmedTopFastC(const ZVImage& magnitudes, const ZVImage& angles);

}  // namespace NSZentrova::DocumentDetection
