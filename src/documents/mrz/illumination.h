#pragma once

#include "documents/mrz/pix.h"

namespace NSZentrova {

// A strip with text across its middle as dark ink on pure white, whatever the lighting and the paper's pattern.
// `upscale` is how much the strip was magnified. Null when it is smaller than 32 by 20 or its middle is flat.
PixPtr equalizeIllumination(const ZVImage& strip, float upscale);
// The same, with ink and paper taken from the greys round each pixel rather than from the whole strip: strokes that
// glare pales keep their ink, and so does security print where no text is near.
PixPtr equalizeIlluminationLocally(const ZVImage& strip, float upscale);
// The same as the first, with the paper's level lowered only until 30% of the middle is dark: small print keeps more
// of its strokes' edges, and its thin strokes stay whole, but ink runs together more.
PixPtr equalizeIlluminationBold(const ZVImage& strip, float upscale);

}  // namespace NSZentrova
