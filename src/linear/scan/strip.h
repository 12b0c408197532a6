// A second look at a region of bars that could not be read as it lies in the frame.
#pragma once

#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// A region and its quiet zones redrawn with upright bars, at the same scale across them. Its rows are averages along
// the bars, which calms noise and specks, and every part of a row is stretched to full contrast, which evens out
// shadows, glare and faint print. Where the rows disagree, as over a texture, or the deadline passes while it is drawn,
// the strip is left blank.
class Strip {
public:
    Strip(const ZVImage& source, const ZVQuad& region, Deadline deadline = {});

    const ZVImage& image() const { return image_; }
    // Left blank: it shows no bars that a scan could find.
    bool IsBlank() const { return blank_; }
    // For each row of `image()`, where it shows the source's picture; empty when every row shows it all. Elsewhere
    // the strip is black, so that no quiet zone of dark bars seems to lie beyond the frame, and lines must end there,
    // or light bars on dark paper would seem to have one.
    const std::vector<PictureColumns>& pictureRows() const { return pictureRows_; }
    // The part of `image()` to scan.
    ZVQuad Corners() const;
    ZVPoint ToSource(ZVPoint point) const;

private:
    void LeaveBlank();

    ZVQuad region_;
    ZVRect area_;  // where the region lies in the strip
    ZVImage image_;
    std::vector<PictureColumns> pictureRows_;
    bool blank_ = false;
};

}  // namespace NSZentrova::linear
