#pragma once

#include <optional>

#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {

constexpr int kMaxCrossCheckDirections = 64;

// Confirms a QR finder along diameters and measures its size, colour and corners, at as many thresholds as asked. Each
// diameter is sampled once for all of them, so one checker serves one candidate after another.
class QRCrossCheck {
public:
    explicit QRCrossCheck(const ZVImage& image) : image_(image), lines_(image, kMaxCrossCheckDirections) {}

    // `radius` bounds the walks and should be about the pattern's width.
    void Aim(ZVPoint center, int radius);

    // Along `directions` diameters, a divisor of kMaxCrossCheckDirections and a multiple of 4.
    std::optional<ZVFinder> At(int threshold, int directions);

private:
    SampledLine& Line(int direction);

    const ZVImage& image_;
    ZVPoint center_;
    float step_ = 1;
    WalkLimits limits_;
    SampledFan lines_;
};

}  // namespace NSZentrova::ZVCommon2D
