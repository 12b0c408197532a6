/*
 * Maps one quadrilateral onto another by way of the unit square: the source's transform from the
 * square is inverted, then followed by the destination's. Matrices stay in double through these
 * steps and are rounded to float once, at the end. A step without an answer yields an all-zero
 * matrix, which later products carry on as zero, so IsDegenerate on the final result reports it.
 */
#include "foundation/transform.h"

#include <algorithm>

namespace NSZentrova {
namespace {

// Products of pixel coordinates outgrow a float's precision, so transforms are composed in double.
using Matrix = std::array<double, 9>;

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k) product[3 * row + column] += a[3 * row + k] * b[3 * k + column];
    return product;
}

// All zero for a singular matrix.
Matrix Inverse(const Matrix& m) {
    // Wrapping the indices at 3 puts the alternating cofactor signs into the order of the factors:
    // row 0, column 1 gives m[5] m[6] - m[3] m[8], already negated.
    const auto at = [&m](int row, int column) { return m[3 * (row % 3) + column % 3]; };
    Matrix inverse{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            inverse[3 * column + row] =
                at(row + 1, column + 1) * at(row + 2, column + 2) - at(row + 1, column + 2) * at(row + 2, column + 1);
    const double determinant = m[0] * inverse[0] + m[1] * inverse[3] + m[2] * inverse[6];
    if (!std::isnormal(determinant)) return {};
    for (double& term : inverse) term /= determinant;
    return inverse;
}

// Maps (0,0), (1,0), (1,1), (0,1) onto the corners.
Matrix FromUnitSquare(const ZVQuad& q) {
    // Zero for a parallelogram, which makes g and h zero and the transform affine.
    const ZVPoint skew = (q[0] - q[1]) + (q[2] - q[3]);
    const double area = Cross(q[1] - q[2], q[3] - q[2]);
    if (!std::isnormal(area)) return {};
    const double g = Cross(skew, q[3] - q[2]) / area;
    const double h = Cross(q[1] - q[2], skew) / area;
    return {q[1].x * (1 + g) - q[0].x,
            q[3].x * (1 + h) - q[0].x,
            q[0].x,  //
            q[1].y * (1 + g) - q[0].y,
            q[3].y * (1 + h) - q[0].y,
            q[0].y,  //
            g,
            h,
            1};
}

TransformationMatrix Narrowed(const Matrix& matrix) {
    TransformationMatrix transform;
    std::ranges::copy(matrix, transform.m.begin());
    return transform;
}

}  // namespace

bool TransformationMatrix::IsDegenerate() const {
    // The translation terms do not count: when the other four are zero, the numerators are the
    // same for every point, however large m[2] and m[5] are.
    constexpr float kNegligible = 1e-5f;
    return !(std::max({std::abs(m[0]), std::abs(m[1]), std::abs(m[3]), std::abs(m[4])}) > kNegligible);
}

TransformationMatrix quadrilateralToQuadrilateral(const ZVQuad& source, const ZVQuad& destination) {
    return Narrowed(Product(FromUnitSquare(destination), Inverse(FromUnitSquare(source))));
}

TransformationMatrix inverseMatix(const TransformationMatrix& transform) {
    Matrix matrix;
    std::ranges::copy(transform.m, matrix.begin());
    return Narrowed(Inverse(matrix));
}

}  // namespace NSZentrova
