// Recognising a QR or Micro QR symbol by its outline when the finder search has missed its finders.
#pragma once

#include <optional>
#include <vector>

#include "foundation/image.h"
#include "foundation/transform.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/qr/version.h"

namespace NSZentrova::qr {

// One way in which the symbol may be turned.
struct GridOrientation {
    ZVFindersQR finders;           // Micro QR has the top-left one only
    int threshold = 128;           // the mean of the finders that were recognised
    TransformationMatrix toImage;  // from module coordinates
};

struct GridAnalysis {
    const Version& version;
    std::vector<GridOrientation> orientations;  // the one whose finders were recognised, or else all four
};

// None when the number of modules across the outline is not that of any version.
std::optional<GridAnalysis> AnalyzeGrid(const ZVImage& image, const ZVQuad& outline);

}  // namespace NSZentrova::qr
