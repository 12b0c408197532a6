#include "foundation/fit.h"

#include <algorithm>
#include <array>

#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

using Weigher = double (*)(const ZVPoint&);
double Equally(const ZVPoint& /*point*/) { return 1; }
double ByWeight(const ZVPoint& point) { return point.weight; }

// Finds the coefficients of N terms whose sum comes closest to the targets.
template <std::size_t N>
class LeastSquares {
public:
    using Vector = std::array<double, N>;

    void Add(const Vector& terms, double target, double weight) {
        for (std::size_t row = 0; row < N; ++row) {
            for (std::size_t column = 0; column < N; ++column)
                normal_[row][column] += weight * terms[row] * terms[column];
            moments_[row] += weight * terms[row] * target;
        }
    }

    // The normal matrix is symmetric and positive, so elimination needs no pivoting.
    std::optional<Vector> Solve() const {
        constexpr double kSingular = 1e-13;
        auto matrix = normal_;
        Vector solution = moments_;
        for (std::size_t pivot = 0; pivot < N; ++pivot) {
            if (!(matrix[pivot][pivot] > kSingular * normal_[pivot][pivot])) return std::nullopt;
            for (std::size_t row = 0; row < N; ++row) {
                if (row == pivot) continue;
                const double factor = matrix[row][pivot] / matrix[pivot][pivot];
                for (std::size_t column = 0; column < N; ++column)
                    matrix[row][column] -= factor * matrix[pivot][column];
                solution[row] -= factor * solution[pivot];
            }
        }
        for (std::size_t row = 0; row < N; ++row) solution[row] /= matrix[row][row];
        return solution;
    }

private:
    std::array<Vector, N> normal_{};
    Vector moments_{};
};

std::optional<ZVLine> FitLine(std::span<const ZVPoint> points, FitAxis axis, Weigher weigh) {
    const ZVRect bounds = ZVPointsToRectangle(points);
    const bool overY = axis == FitAxis::kWidest && bounds.width <= bounds.height;
    const auto turned = [overY](ZVPoint p) { return overY ? ZVPoint{p.y, p.x} : ZVPoint{p.x, p.y}; };

    LeastSquares<2> squares;
    for (const ZVPoint& p : points) squares.Add({1, turned(p).x}, turned(p).y, weigh(p));
    const auto solution = squares.Solve();
    if (!solution) return std::nullopt;

    const double intercept = (*solution)[0];
    const double slope = (*solution)[1];
    const auto pointAt = [&](float along) { return turned({along, static_cast<float>(intercept + slope * along)}); };
    return ZVLine{pointAt(turned(bounds.Min()).x), pointAt(turned(bounds.Max()).x), static_cast<float>(intercept),
                  static_cast<float>(slope), overY};
}

QuadraticCurve FitQuadratic(std::span<const ZVPoint> points, Weigher weigh) {
    LeastSquares<3> squares;
    for (const ZVPoint& p : points) squares.Add({1, p.x, static_cast<double>(p.x) * p.x}, p.y, weigh(p));
    const auto [c, b, a] = squares.Solve().value_or(LeastSquares<3>::Vector{});
    return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
}

double Growth(double exponent) {
    constexpr double kLargestExponent = 88;  // of a float
    return std::exp(std::clamp(exponent, -kLargestExponent, kLargestExponent));
}

// The curve satisfies y - y0 = c * integral(y) - a c (x - x0), which is linear in the rate c.
double GrowthRate(std::span<const ZVPoint> points, Weigher weigh) {
    constexpr double kFlattest = 1e-5;  // at 0 the exponential is a constant and cannot follow a slope
    LeastSquares<2> squares;
    double integral = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        integral += 0.5 * (points[i].y + points[i - 1].y) * (points[i].x - points[i - 1].x);
        squares.Add({points[i].x - points[0].x, integral}, points[i].y - points[0].y, weigh(points[i]));
    }
    const double rate = squares.Solve().value_or(LeastSquares<2>::Vector{})[1];
    return std::abs(rate) < kFlattest ? kFlattest : rate;
}

ExponentialCurve FitExponential(std::span<const ZVPoint> points, Weigher weigh) {
    if (points.size() < 3) return {};
    const double rate = GrowthRate(points, weigh);
    LeastSquares<2> squares;
    for (const ZVPoint& p : points) squares.Add({1, Growth(rate * p.x)}, p.y, weigh(p));
    const auto solution = squares.Solve();
    return solution ? ExponentialCurve{(*solution)[0], (*solution)[1], rate} : ExponentialCurve{};
}

}  // namespace

std::optional<ZVLine> ZVLineFromPointsArray(std::span<const ZVPoint> points, FitAxis axis) {
    return FitLine(points, axis, Equally);
}

std::optional<ZVLine> ZVLineFromPointsArrayWeight(std::span<const ZVPoint> points, FitAxis axis) {
    return FitLine(points, axis, ByWeight);
}

std::optional<ZVLine> ZVLineFromPointsArrayWithCorrection(std::vector<ZVPoint>& points, FitAxis axis, int minPoints,
                                                          float maxDistance) {
    while (std::ssize(points) >= minPoints) {
        const auto line = ZVLineFromPointsArrayWeight(points, axis);
        if (!line) break;
        const auto distance = [&line](ZVPoint p) { return ZVPointDistanceFromLine(p, line->start, line->end); };
        const auto farthest = std::ranges::max_element(points, {}, distance);
        if (distance(*farthest) <= maxDistance) return line;
        points.erase(farthest);
    }
    return std::nullopt;
}

QuadraticCurve ZVQuadraticLineFromPointsArray(std::span<const ZVPoint> points) { return FitQuadratic(points, Equally); }

QuadraticCurve ZVQuadraticLineFromPointsArrayWeight(std::span<const ZVPoint> points) {
    return FitQuadratic(points, ByWeight);
}

float ExponentialCurve::operator()(float x) const { return static_cast<float>(a + b * Growth(c * x)); }

ExponentialCurve ZVExponentialLineFromPointsArray(std::span<const ZVPoint> points) {
    return FitExponential(points, Equally);
}

ExponentialCurve ZVExponentialLineFromPointsArrayWeight(std::span<const ZVPoint> points) {
    return FitExponential(points, ByWeight);
}

}  // namespace NSZentrova
