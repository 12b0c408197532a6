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
    bool IsKept(std::size_t index) const { return kept_[index]; }
    ZVPoint operator[](std::size_t index) const { return points_[index]; }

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
// some precision to the points taken out of them: closer than `tolerance`, in pixels.
struct Farthest {
    std::size_t index = 0;
    float distance = -1;
    float runnerUp = -1;

    bool IsCloseCall(float maxDistance, float tolerance) const {
        const auto near = [tolerance](float a, float b) { return std::abs(a - b) <= tolerance; };
        return near(distance, runnerUp) || near(distance, maxDistance);
    }

    void Offer(std::size_t candidate, float candidateDistance) {
        if (candidateDistance > distance) {
            runnerUp = distance;
            index = candidate;
            distance = candidateDistance;
        } else {
            runnerUp = std::max(runnerUp, candidateDistance);
        }
    }
};

// Finds the farthest point from each new line without measuring every point again. Between two lines a point's
// distance changes by at most how far the line moved where the point is: the change of the normal times the point's
// distance from a fixed origin, plus the change at the origin. So a point is now no farther than when it was last
// measured plus all the moves since, and a heap by that bound yields first the points that may be farthest; only they
// are measured again.
class FarthestSearch {
public:
    explicit FarthestSearch(std::span<const ZVPoint> points)
        : measured_(points.size(), 0), distances_(points.size(), 0) {
        for (const ZVPoint& p : points) origin_ += p / static_cast<float>(points.size());
        for (const ZVPoint& p : points) reach_ = std::max(reach_, static_cast<double>(Length(p - origin_)));
        // Distances are measured in floats: allow for their rounding, which does not add up over the rounds.
        constexpr double kRounding = 1e-4;
        slack_ = kRounding * (1 + reach_ + Length(origin_));
    }

    // Lines from sums that points have left may end a float's step or two away from a fresh fit's, at the points'
    // coordinates, and so may the distances from them.
    float Tolerance() const {
        constexpr double kSteps = 1e-6;  // of the coordinates, about eight steps of a float
        return static_cast<float>(kSteps * (1 + reach_ + Length(origin_)));
    }

    // Measures every point left, the first farthest winning a tie.
    Farthest MeasureAll(const ThinningPoints& points, const ZVLine& line) {
        ++round_;
        const bool followed = Follow(line);
        heap_.clear();
        Farthest farthest;
        points.ForEachKept([&](std::size_t index, ZVPoint p) {
            const float distance = ZVPointDistanceFromLine(p, line.start, line.end);
            farthest.Offer(index, distance);
            heap_.push_back({distance - drift_ + 2 * slack_, index});
            measured_[index] = round_;
        });
        std::make_heap(heap_.begin(), heap_.end());
        // Distances from a point are no guide to those from the next line.
        if (!followed) heap_.clear();
        return farthest;
    }

    // The same farthest point and the same distance of the runner-up, unless the two tie, which is a close call.
    Farthest Measure(const ThinningPoints& points, const ZVLine& line) {
        if (heap_.empty() || !Follow(line)) return MeasureAll(points, line);
        ++round_;
        Farthest farthest;
        std::vector<Bound> measuredFirst;
        while (!heap_.empty() && farthest.runnerUp < 0) {
            std::pop_heap(heap_.begin(), heap_.end());
            const Bound top = heap_.back();
            heap_.pop_back();
            if (!points.IsKept(top.index)) continue;
            if (measured_[top.index] == round_) {  // no point left unmeasured can be farther
                farthest.Offer(top.index, distances_[top.index]);
                measuredFirst.push_back(top);
                continue;
            }
            const float distance = ZVPointDistanceFromLine(points[top.index], line.start, line.end);
            measured_[top.index] = round_;
            distances_[top.index] = distance;
            Push({distance - drift_ + 2 * slack_, top.index});
        }
        for (const Bound& bound : measuredFirst) Push(bound);
        return farthest;
    }

private:
    struct Bound {
        double key;  // the distance when last measured, less the moves of the line until then
        std::size_t index;

        bool operator<(const Bound& other) const {
            return key < other.key || (key == other.key && index < other.index);
        }
    };

    void Push(Bound bound) {
        heap_.push_back(bound);
        std::push_heap(heap_.begin(), heap_.end());
    }

    // Adds the line's move to the drift; false for a line too short to have a direction.
    bool Follow(const ZVLine& line) {
        constexpr float kShortest = 0.1f;  // squared, as distances from it are measured
        const ZVPoint along = line.end - line.start;
        if (Dot(along, along) <= kShortest) return false;
        const double length = Length(along);
        std::array<double, 2> normal{-along.y / length, along.x / length};
        if (normal[0] * normal_[0] + normal[1] * normal_[1] < 0) normal = {-normal[0], -normal[1]};
        const double offset = -(normal[0] * line.start.x + normal[1] * line.start.y);
        const double turn = std::hypot(normal[0] - normal_[0], normal[1] - normal_[1]);
        const double shift =
            (normal[0] - normal_[0]) * origin_.x + (normal[1] - normal_[1]) * origin_.y + offset - offset_;
        drift_ += turn * reach_ + std::abs(shift);
        normal_ = normal;
        offset_ = offset;
        return true;
    }

    ZVPoint origin_;
    double reach_ = 0;  // from the origin to the farthest point
    double slack_ = 0;
    std::array<double, 2> normal_{};
    double offset_ = 0;
    double drift_ = 0;  // how far the lines have moved in all, at the reach
    std::vector<Bound> heap_;
    std::vector<int> measured_;  // the round in which each point was last measured
    std::vector<float> distances_;
    int round_ = 0;
};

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

namespace {

// The first rounds refit every point: most fits drop few or none, and the sums and the heap would cost more to build.
std::optional<std::optional<ZVLine>> DropFirstOutliers(std::vector<ZVPoint>& points, FitAxis axis, int minPoints,
                                                       float maxDistance) {
    constexpr int kPlainRounds = 8;
    for (int round = 0; round < kPlainRounds; ++round) {
        if (std::ssize(points) < minPoints) return std::optional<ZVLine>();
        const auto line = ZVLineFromPointsArrayWeight(points, axis);
        if (!line) return std::optional<ZVLine>();
        const auto distance = [&line](ZVPoint p) { return ZVPointDistanceFromLine(p, line->start, line->end); };
        const auto farthest = std::ranges::max_element(points, {}, distance);
        if (distance(*farthest) <= maxDistance) return line;
        points.erase(farthest);
    }
    return std::nullopt;  // not settled yet
}

}  // namespace

// Each round drops the farthest point from the line through the others. After the first rounds the line comes from
// sums that points leave as they are dropped; where the next choice is a close call, and for the line returned, the
// points left are fitted afresh, so that the outcome is the same as refitting them in every round.
std::optional<ZVLine> ZVLineFromPointsArrayWithCorrection(std::vector<ZVPoint>& points, FitAxis axis, int minPoints,
                                                          float maxDistance) {
    if (auto settled = DropFirstOutliers(points, axis, minPoints, maxDistance)) return *settled;
    ThinningPoints thinning(points);
    FarthestSearch search(points);
    std::optional<ZVLine> line;
    while (thinning.Count() > 0 && std::cmp_greater_equal(thinning.Count(), minPoints)) {
        line = thinning.Fit(axis);
        Farthest farthest = line ? search.Measure(thinning, *line) : Farthest{};
        if (!line || farthest.IsCloseCall(maxDistance, search.Tolerance())) {
            line = ZVLineFromPointsArrayWeight(thinning.Kept(), axis);
            if (!line) break;
            farthest = search.MeasureAll(thinning, *line);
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
