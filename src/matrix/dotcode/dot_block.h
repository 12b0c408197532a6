// One square block of a DotCode search: its dots, and the lattice they form.
#pragma once

#include <vector>

#include "matrix/dots/dots_detector.h"
#include "matrix/dots/dots_info.h"

namespace NSZentrova::dotcode {

inline constexpr int kBlockSide = 64;

class DotBlock {
public:
    // Borrows the image, in which the block must lie.
    DotBlock(const ZVImage& image, ZVPointInt corner)
        : image_(image), area_{corner.x, corner.y, kBlockSide, kBlockSide} {}

    const ZVRectInt& Area() const { return area_; }
    // The dots of the dominant colour and size, the best placed first; empty when there are too few.
    const std::vector<ZVDot>& Dots() const { return dots_; }
    const ZVDotsInfo& DotsInfo() const { return dotsInfo_; }

    // Tries thresholds about the middle of the block's greys and keeps the dots of the best. Returns their number.
    int GetDotsWithAutomaticThreshold(DotsDetector& detector);
    // The dots at one threshold.
    int GetDots(DotsDetector& detector, int threshold, bool dark);
    // Draws the dots, over the block's own pixels or on a plain background, and finds their lattice.
    const ZVDotsInfo& GetAnglesFFT(bool overBlockPixels);

    bool analysed = false;  // taken as the seed of a grid search

private:
    const ZVImage& image_;
    ZVRectInt area_;
    std::vector<ZVDot> dots_;
    float qualitySum_ = 0;
    ZVDotsInfo dotsInfo_;
};

struct GreyRange {
    int darkest = 0;
    int lightest = 255;
    int middle = 128;
};
// From every fourth pixel of every fourth row, with the middle truncated; the whole range, and a middle of 128, when
// the area does not lie in the image.
GreyRange SampledGreyRange(const ZVImage& image, ZVRectInt area);

// Draws an antialiased disc of `diameter` pixels, 2 to 8, into the square around `centre`, whose corners take the
// other colour.
void StampDisc(ZVImage& image, ZVPointInt centre, int diameter, bool bright);

}  // namespace NSZentrova::dotcode
