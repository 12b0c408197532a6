// The pictures in data/, which tools/documents/make_test_pictures.py drew, and ways to look at what is read from them.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <string>

#include "foundation/geometry.h"
#include "foundation/image.h"

namespace NSZentrova {

ZVImage LoadPicture(const std::string& name);
// A colour picture as a camera gives it, four bytes a pixel.
ZVImage LoadColourPicture(const std::string& name);

// A document lying flat; its parts are in the picture's pixels.
struct Specimen {
    std::string picture;
    std::string zoneText;
    ZVRect page;
    ZVRect zone;
    ZVRect face;
    ZVRect signature;
};
extern const Specimen kPassport;
extern const Specimen kCard;

struct Pose {
    float degrees = 0;  // clockwise
    float tilt = 0;     // the left side is 1 + tilt times its height, the right side 1 - tilt
    ZVPointInt frameSize{1280, 960};
};

// A specimen on a dark table.
struct Photo {
    Photo(const Specimen& specimen, Pose pose);

    // Where a part came to lie, clockwise from its own top left.
    ZVQuad Locate(const ZVRect& part) const;

    ZVQuad flatPage;
    ZVQuad page;
    ZVImage frame;
};

// The corners in a "location_" extra.
ZVQuad ParseCorners(const std::string& text);

// Matches corner by corner.
testing::Matcher<const ZVQuad&> IsNear(const ZVQuad& expected, float pixels);

// Sets a process-wide option for as long as it lives.
class ScopedOption {
public:
    ScopedOption(std::atomic<int>& option, int value) : option_(option), previous_(option.exchange(value)) {}
    ~ScopedOption() { option_ = previous_; }

private:
    std::atomic<int>& option_;
    int previous_;
};

}  // namespace NSZentrova
