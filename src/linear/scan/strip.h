// A second look at a region of bars that could not be read as it lies in the frame.
#pragma once

#include "foundation/image.h"

namespace NSZentrova::linear {

// A region and its quiet zones redrawn with upright bars, at the same scale across them. Its rows are averages along
// the bars, which calms noise and specks, and every part of a row is stretched to full contrast, which evens out
// shadows, glare and faint print. Where the rows disagree, as over a texture, the strip is left blank.
class Strip {
public:
    Strip(const ZVImage& source, const ZVQuad& region);

    const ZVImage& image() const { return image_; }
    // The part of `image()` to scan.
    ZVQuad Corners() const;
    ZVPoint ToSource(ZVPoint point) const;

private:
    ZVQuad region_;
    ZVRect area_;  // where the region lies in the strip
    ZVImage image_;
};

}  // namespace NSZentrova::linear
