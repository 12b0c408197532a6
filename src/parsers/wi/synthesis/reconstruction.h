// A picture while it is being decoded. There is no pyramid of coefficients: the picture is enlarged level by level, and
// each detail is added to it as soon as it has been read.
#pragma once

#include <vector>

#include "parsers/wi/picture.h"
#include "parsers/wi/synthesis/kernels.h"

namespace NSZentrova::wi {

class Reconstruction {
public:
    // Starts at the coarsest level, which it reads. The picture's reduction must not exceed its levels.
    Reconstruction(WiBitReader& reader, const Picture& picture);

    const Picture& picture() const { return picture_; }
    // Levels count from the decoded size, not from the coded one.
    int level() const { return level_; }
    Size SizeAt(int level) const { return picture_.DecodedSize().AtLevel(level); }
    // True once details go straight into 8-bit samples.
    bool IsFused() const { return !bytePlanes_.empty(); }

    // Enlarges the picture to the next finer level. False when there is none.
    bool NextLevel();
    void AddDetail(int component, const Band& band, Position position, int32_t value);
    // Once there is no next level.
    Pixels Finish() &&;

private:
    void Sharpen();

    Picture picture_;
    int level_;
    bool coloursPending_;  // the planes still hold luminance and chrominances
    std::vector<CoefficientPlane> planes_;
    std::vector<BytePlane> bytePlanes_;
};

}  // namespace NSZentrova::wi
