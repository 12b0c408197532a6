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

    bool operator==(const Treatment&) const = default;
};

// A region and its surroundings as a small image of its own, stretched so that ink and paper lie on either side of
// mid-grey. The matrix decoders' thresholds then suit a symbol however faint, and beyond the frame's border it has
// the quiet zone they need. One patch serves the images of one frame.
class Patch {
public:
    // False when the region has no contrast, or would make too large an image. The images show a picture of
    // `pictureSize` pixels, padded beyond it. The storage is reused.
    bool Cut(ZVImagesSet& images, ZVPointInt pictureSize, const ZVRegion& region, const Treatment& treatment);

    FrameView View() const { return {treated_ ? image_ : stretchedImage_, origin_, pixelSize_}; }
    const ZVRegion& Region() const { return region_; }  // in the patch's pixels

private:
    // The stretched copy of a region on a source image, which the retries that sharpen or enlarge the same pixels
    // share with the first look.
    struct Stretched {
        const ZVImage* source = nullptr;
        ZVQuad corners;
        ZVRectInt area;
        bool contrasted = false;  // false when the region had too little contrast to stretch
    };

    bool Stretch(const ZVImage& source, ZVPointInt content, const ZVQuad& corners, ZVRectInt area, bool keepsPixels);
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
};

}  // namespace NSZentrova
