#include "foundation/fit.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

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

    void Remove(const Vector& terms, double target, double weight) { Add(terms, target, -weight); }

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

// Fitted over y, a point's coordinates trade places.
ZVPoint Turned(ZVPoint p, bool overY) { return overY ? ZVPoint{p.y, p.x} : ZVPoint{p.x, p.y}; }

void AddTo(LeastSquares<2>& squares, ZVPoint p, bool overY, double weight) {
    const ZVPoint turned = Turned(p, overY);
    squares.Add({1, turned.x}, turned.y, weight);
}

std::optional<ZVLine> SolveLine(const LeastSquares<2>& squares, const ZVRect& bounds, bool overY) {
    const auto solution = squares.Solve();
    if (!solution) return std::nullopt;
    const double intercept = (*solution)[0];
    const double slope = (*solution)[1];
    const auto pointAt = [&](float along) {
        return Turned({along, static_cast<float>(intercept + slope * along)}, overY);
    };
    return ZVLine{pointAt(Turned(bounds.Min(), overY).x), pointAt(Turned(bounds.Max(), overY).x),
                  static_cast<float>(intercept), static_cast<float>(slope), overY};
}

bool IsOverY(FitAxis axis, const ZVRect& bounds) { return axis == FitAxis::kWidest && bounds.width <= bounds.height; }

std::optional<ZVLine> FitLine(std::span<const ZVPoint> points, FitAxis axis, Weigher weigh) {
    const ZVRect bounds = ZVPointsToRectangle(points);
    const bool overY = IsOverY(axis, bounds);
    LeastSquares<2> squares;
    for (const ZVPoint& p : points) AddTo(squares, p, overY, weigh(p));
    return SolveLine(squares, bounds, overY);
}

// The points that are left while the farthest are dropped one by one, with the sums of the fit over either axis and
// the order along each axis kept up to date, so that a refit costs the same however many points there are.
class ThinningPoints {
public:
    explicit ThinningPoints(std::span<const ZVPoint> points)
        : points_(points), kept_(points.size(), true), left_(points.size()) {
        for (const ZVPoint& p : points) {
            AddTo(overX_, p, false, p.weight);
            AddTo(overY_, p, true, p.weight);
        }
        byX_ = Order(&ZVPoint::x);
        byY_ = Order(&ZVPoint::y);
        toX_ = byX_.size();
        toY_ = byY_.size();
    }

    std::size_t Count() const { return left_; }

    // The same rectangle that the points left would give, from the first and last of them along each axis.
    ZVRect Bounds() {
        const auto first = [this](std::vector<std::size_t>& order, std::size_t& from) {
            while (!kept_[order[from]]) ++from;
            return order[from];
        };
        const auto last = [this](std::vector<std::size_t>& order, std::size_t& to) {
            while (!kept_[order[to - 1]]) --to;
            return order[to - 1];
        };
        const float left = points_[first(byX_, fromX_)].x;
        const float right = points_[last(byX_, toX_)].x;
        const float top = points_[first(byY_, fromY_)].y;
        const float bottom = points_[last(byY_, toY_)].y;
        return {left, top, right - left, bottom - top};
    }

    std::optional<ZVLine> Fit(FitAxis axis) {
        const ZVRect bounds = Bounds();
        const bool overY = IsOverY(axis, bounds);
        return SolveLine(overY ? overY_ : overX_, bounds, overY);
    }

    void Drop(std::size_t index) {
        kept_[index] = false;
        --left_;
        RemoveFrom(overX_, points_[index], false);
        RemoveFrom(overY_, points_[index], true);
    }

    template <class Visit>
    void ForEachKept(Visit visit) const {
        for (std::size_t i = 0; i < points_.size(); ++i)
            if (kept_[i]) visit(i, points_[i]);
    }

    std::vector<ZVPoint> Kept() const {
        std::vector<ZVPoint> kept;
        kept.reserve(left_);
        ForEachKept([&kept](std::size_t /*index*/, ZVPoint p) { kept.push_back(p); });
        return kept;
    }

private:
    static void RemoveFrom(LeastSquares<2>& squares, ZVPoint p, bool overY) {
        const ZVPoint turned = Turned(p, overY);
        squares.Remove({1, turned.x}, turned.y, p.weight);
    }

    std::vector<std::size_t> Order(float ZVPoint::*axis) const {
        std::vector<std::size_t> order(points_.size());
        std::iota(order.begin(), order.end(), 0);
        std::ranges::stable_sort(order, {}, [&](std::size_t i) { return points_[i].*axis; });
        return order;
    }

    std::span<const ZVPoint> points_;
    std::vector<bool> kept_;
    std::size_t left_;
    LeastSquares<2> overX_;
    LeastSquares<2> overY_;
    std::vector<std::size_t> byX_;
    std::vector<std::size_t> byY_;
    std::size_t fromX_ = 0;
    std::size_t toX_ = 0;
    std::size_t fromY_ = 0;
    std::size_t toY_ = 0;
};

// The farthest point, and whether the choice of it, or of stopping, is too close to be left to sums that have lost
// some precision to the points taken out of them.
struct Farthest {
    std::size_t index = 0;
    float distance = -1;
    float runnerUp = -1;

    bool IsCloseCall(float maxDistance) const {
        constexpr float kTolerance = 1e-3f;  // relative; the sums are good to far better
        const auto near = [](float a, float b) { return std::abs(a - b) <= kTolerance * std::max(1.f, std::abs(b)); };
        return near(distance, runnerUp) || near(distance, maxDistance);
    }
};

Farthest FindFarthest(const ThinningPoints& points, const ZVLine& line) {
    Farthest farthest;
    points.ForEachKept([&](std::size_t index, ZVPoint p) {
        const float distance = ZVPointDistanceFromLine(p, line.start, line.end);
        if (distance > farthest.distance) {
            farthest.runnerUp = farthest.distance;
            farthest = {index, distance, farthest.runnerUp};
        } else {
            farthest.runnerUp = std::max(farthest.runnerUp, distance);
        }
    });
    return farthest;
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

// Each round drops the farthest point from the line through the others. The line comes from sums that points leave
// as they are dropped; where the next choice is a close call, and for the line returned, the points left are fitted
// afresh, so that the outcome is the same as refitting them in every round.
std::optional<ZVLine> ZVLineFromPointsArrayWithCorrection(std::vector<ZVPoint>& points, FitAxis axis, int minPoints,
                                                          float maxDistance) {
    if (std::ssize(points) < minPoints || points.empty()) return std::nullopt;
    ThinningPoints thinning(points);
    std::optional<ZVLine> line;
    while (std::cmp_greater_equal(thinning.Count(), minPoints)) {
        line = thinning.Fit(axis);
        Farthest farthest = line ? FindFarthest(thinning, *line) : Farthest{};
        if (!line || farthest.IsCloseCall(maxDistance)) {
            line = ZVLineFromPointsArrayWeight(thinning.Kept(), axis);
            if (!line) break;
            farthest = FindFarthest(thinning, *line);
        }
        if (farthest.distance <= maxDistance) break;
        thinning.Drop(farthest.index);
        line.reset();
    }
    points = thinning.Kept();
    return line ? ZVLineFromPointsArrayWeight(points, axis) : std::nullopt;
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
