#pragma once

#include <optional>

#include "engine/readers/matrix/finder_reading.h"

namespace NSZentrova {

// One way of preparing a region for the matrix decoders.
struct Treatment {
    int magnification = 0;  // doublings of the region's own level; -1 halves it
    bool evenLighting = false;
    bool sharpened = false;
    std::optional<Morphology> morphology;
    int morphologySteps = 1;
    bool paperBeyond = false;  // beyond the frame's border lies paper, rather than the border repeated
};

// A region and its surroundings as a small image of its own, stretched so that ink and paper lie on either side of
// mid-grey. The matrix decoders' thresholds then suit a symbol however faint, and beyond the frame's border it has
// the quiet zone they need: the border repeated, or paper as light as the region's. One patch serves the images of one
// frame.
class Patch {
public:
    // False when the region has no contrast, or would make too large an image. The storage is reused.
    bool Cut(ZVImagesSet& images, const ZVRegion& region, const Treatment& treatment);

    FrameView View() const { return {treated_ ? image_ : stretchedImage_, origin_, pixelSize_}; }
    const ZVRegion& Region() const { return region_; }  // in the patch's pixels
    // Whether some of it lies beyond the frame's border.
    bool ReachesBeyond() const { return reachesBeyond_; }

private:
    // The stretched copy of a region on a source image, which the retries that sharpen or enlarge the same pixels
    // share with the first look.
    struct Stretched {
        const ZVImage* source = nullptr;
        ZVQuad corners;
        ZVRectInt area;
        bool paperBeyond = false;
        bool contrasted = false;  // false when the region had too little contrast to stretch
    };

    // `picture`: the pixels of the source that show the frame, beyond which lies paper; none to repeat its border.
    bool Stretch(const ZVImage& source, std::optional<ZVPointInt> picture, const ZVQuad& corners, ZVRectInt area,
                 bool keepsPixels);
    void Enlarge();
    void Sharpen();

    ZVImage image_;  // the stretched copy sharpened or enlarged, when `treated_`
    ZVImage scratch_;
    bool treated_ = false;
    Stretched stretched_;
    ZVImage stretchedImage_;
    ZVRegion region_;
    ZVPoint origin_;       // where the first pixel lies in the frame
    float pixelSize_ = 1;  // in pixels of the frame
    bool reachesBeyond_ = false;
};

}  // namespace NSZentrova
