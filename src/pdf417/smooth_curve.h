#pragma once

#include <span>

#include "foundation/fit.h"

namespace NSZentrova::pdf417 {

// How far along a symbol its n-th row or column lies, or the reverse. Perspective makes the spacing grow or shrink
// steadily: an exponential describes it where it grows at `minRate` or faster, and a parabola elsewhere.
class SmoothCurve {
public:
    // The points are weighted, and in order of x.
    explicit SmoothCurve(std::span<const ZVPoint> points, double minRate = 0.001)
        : exponential_(ZVExponentialLineFromPointsArrayWeight(points)), grows_(exponential_.c >= minRate) {
        if (!grows_) parabola_ = ZVQuadraticLineFromPointsArrayWeight(points);
    }

    float operator()(float x) const { return grows_ ? exponential_(x) : parabola_(x); }

private:
    ExponentialCurve exponential_;
    bool grows_;
    QuadraticCurve parabola_;
};

// A point of weight 1 for a SmoothCurve.
inline ZVPoint Sample(float x, float y) { return {x, y, 1}; }

}  // namespace NSZentrova::pdf417
