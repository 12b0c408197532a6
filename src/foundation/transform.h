// Perspective transforms of the plane.
#pragma once

#include <array>
#include <span>

#include "foundation/point.h"

namespace NSZentrova {

// Row major: x' = (m0 x + m1 y + m2) / w and y' = (m3 x + m4 y + m5) / w, with w = m6 x + m7 y + m8.
struct TransformationMatrix {
    std::array<float, 9> m{};

    // Keeps the point's `weight` and `valid`. A point on the horizon comes out infinite or NaN.
    ZVPoint operator()(ZVPoint p) const {
        const float scale = 1 / (m[6] * p.x + m[7] * p.y + m[8]);
        return {(m[0] * p.x + m[1] * p.y + m[2]) * scale, (m[3] * p.x + m[4] * p.y + m[5]) * scale, p.weight, p.valid};
    }
    ZVQuad operator()(const ZVQuad& q) const { return {(*this)(q[0]), (*this)(q[1]), (*this)(q[2]), (*this)(q[3])}; }

    // True for the default value and for what the functions below return when no transform exists.
    bool IsDegenerate() const;
};

// Maps each corner of `source` onto the corner of `destination` with the same index.
TransformationMatrix quadrilateralToQuadrilateral(const ZVQuad& source, const ZVQuad& destination);
TransformationMatrix inverseMatix(const TransformationMatrix& transform);

inline void transformPointsZV(std::span<ZVPoint> points, const TransformationMatrix& transform) {
    for (ZVPoint& point : points) point = transform(point);
}

}  // namespace NSZentrova
