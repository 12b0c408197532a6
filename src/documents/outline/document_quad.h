// From the detector's rough box to a document's true outline.
#pragma once

#include <optional>

#include "foundation/deadline.h"
#include "foundation/image.h"

namespace NSZentrova::DocumentDetection {

struct DocumentOutline {
    std::optional<ZVQuad> corners;  // in either sense, each valid
    float quality = 0;              // how sharp the middle of the document is; about 100 for good print
};

// Looks around `roughBox` in a one-byte image, and gives up when the quality is below `minimumQuality`. A negative
// minimum skips the measurement and comes back as the quality. Once the deadline has passed, no stage starts, and the
// outline comes back without corners.
DocumentOutline ZVDetectDocumentQuad(const ZVImage& grey, const ZVQuad& roughBox, float minimumQuality,
                                     Deadline deadline = {});

// The quality that ZVDetectDocumentQuad measures around `roughBox`, alone. None where it measures nothing.
std::optional<float> DocumentSharpness(const ZVImage& grey, const ZVQuad& roughBox);

}  // namespace NSZentrova::DocumentDetection
