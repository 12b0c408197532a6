// Least-squares fits of lines and curves to points.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/point.h"

namespace NSZentrova {

// A fitted line: y = slope x + intercept or, when it was fitted over y, x = slope y + intercept.
struct ZVLine {
    ZVPoint start;  // on the line, at the points' smallest coordinate along the fitted axis
    ZVPoint end;    // and at their largest
    float intercept = 0;
    float slope = 0;
    bool overY = false;
};

enum class FitAxis {
    kWidest,  // over whichever axis the points spread further along
    kOverX,
};

// None when the points do not spread along the axis. The "Weight" forms weigh each point by its `weight`.
std::optional<ZVLine> ZVLineFromPointsArray(std::span<const ZVPoint> points, FitAxis axis = FitAxis::kWidest);
std::optional<ZVLine> ZVLineFromPointsArrayWeight(std::span<const ZVPoint> points, FitAxis axis = FitAxis::kWidest);

// A weighted fit that drops the farthest point from `points` until all lie within `maxDistance` of the line.
// None when fewer than `minPoints` remain.
std::optional<ZVLine> ZVLineFromPointsArrayWithCorrection(std::vector<ZVPoint>& points, FitAxis axis, int minPoints,
                                                          float maxDistance);

// y = a x^2 + b x + c; all zero when the points do not determine it.
struct QuadraticCurve {
    float a = 0;
    float b = 0;
    float c = 0;

    float operator()(float x) const { return (a * x + b) * x + c; }
};
QuadraticCurve ZVQuadraticLineFromPointsArray(std::span<const ZVPoint> points);
QuadraticCurve ZVQuadraticLineFromPointsArrayWeight(std::span<const ZVPoint> points);

// y = a + b e^(c x), for points in order of x; all zero for fewer than three. Points on a straight line give a curve
// so flat that it follows them.
struct ExponentialCurve {
    double a = 0;
    double b = 0;
    double c = 0;

    float operator()(float x) const;
};
ExponentialCurve ZVExponentialLineFromPointsArray(std::span<const ZVPoint> points);
ExponentialCurve ZVExponentialLineFromPointsArrayWeight(std::span<const ZVPoint> points);

}  // namespace NSZentrova
