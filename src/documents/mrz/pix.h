// Leptonica's images, on which a zone is prepared for reading. All are 8-bit grey.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image.h"

struct Pix;

namespace NSZentrova {

struct PixDeleter {
    void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

PixPtr ZVPixFromZVImage(const ZVImage& grey);
ZVImage ZVImageFromPIX(Pix* pix);

// The part of `area` that lies in the image, of which there must be some.
PixPtr CropPix(Pix* pix, ZVRectInt area);

// Touching pixels that are darker than a threshold.
struct Blob {
    ZVRectInt box;
    PixPtr mask;  // of the box, one bit deep
};
std::vector<Blob> FindBlobs(Pix* pix, int threshold);

}  // namespace NSZentrova
