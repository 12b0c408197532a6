/*
 * Finds straight segments in an edge image by voting, with the directions limited to those near a
 * rectangle's sides. Each non-zero pixel votes once per normal for the line through it, and local
 * peaks with enough votes become lines. They are handed on strongest first, and that order
 * matters: the tracing lets earlier lines claim their pixels, and the merging lets earlier
 * segments lead.
 */
#include "documents/outline/hough.h"

#include <tuple>

#include "foundation/geometry.h"

namespace NSZentrova::DocumentDetection {
namespace {

// A peak has no higher neighbour within 3 degrees and 5 pixels, and none in the next step either way.
int StepsWithin(float reach, float step) { return std::max(1, Round(reach / step)); }

// The normals to try, in ascending order of their angle from 0 to 180 degrees, `stepDegrees` apart.
std::vector<ZVPoint> NormalsToTry(SideDirections directions, float stepDegrees) {
    // Absorbs rounding, so that a range doesn't lose its last step and angles computed in two ways
    // count as one.
    constexpr float kSameDegrees = 1e-4f;
    std::vector<float> degrees;
    const auto addRange = [&](float first, float last) {
        for (int step = 0; first + step * stepDegrees <= last + kSameDegrees; ++step)
            degrees.push_back(first + step * stepDegrees);
    };
    // A side's normal points along its neighbouring sides, so the two ranges of directions serve
    // as the ranges of normals too, with their roles swapped.
    for (const float side : {directions.reference, directions.reference + 90}) {
        const float first = WrapAngle(side, 180) - directions.tolerance;
        const float last = WrapAngle(side, 180) + directions.tolerance;
        // A range that leaves 0 to 180 is cut and its rest added at the other end. A side at 5
        // degrees with a tolerance of 15 spans -10 to 20, which becomes 0 to 20 and 170 to 180.
        addRange(std::max(first, 0.f), std::min(last, 180.f));
        if (first < 0) addRange(first + 180, 180);
        if (last > 180) addRange(0, last - 180);
    }
    std::ranges::sort(degrees);
    degrees.erase(std::unique(degrees.begin(), degrees.end(), [](float a, float b) { return b - a <= kSameDegrees; }),
                  degrees.end());
    std::vector<ZVPoint> normals(degrees.size());
    std::ranges::transform(degrees, normals.begin(), [](float angle) { return Direction(angle * kRadiansPerDegree); });
    return normals;
}

// Votes for lines, by the index of their normal and their distance from the origin in steps of `rho`.
class Accumulator {
public:
    // Distances can be negative, as normals beyond 90 degrees point to the left, but none is
    // longer than the image's diagonal. An image of 528 by 352 with a `rho` of 1 has a diagonal of
    // 635 steps, rounded up, and so 1271 counters for each normal.
    Accumulator(const ZVImage& edges, HoughSteps steps, std::vector<ZVPoint> normals)
        : normals_(std::move(normals)),
          rho_(steps.rho),
          farthest_(Truncate(std::ceil(Length(ToPoint({edges.width, edges.height})) / rho_))),
          angleReach_(StepsWithin(3 * kRadiansPerDegree, steps.theta)),
          distanceReach_(StepsWithin(5, rho_)),
          votes_(normals_.size() * (2 * farthest_ + 1)) {
        for (int y = 0; y < edges.height; ++y)
            for (int x = 0; x < edges.width; ++x)
                if (edges.At(x, y) != 0) Vote(ToPoint({x, y}));
    }

    std::vector<HoughLine> PeaksByStrength(int minimumVotes) const {
        std::vector<std::tuple<int, int, int>> peaks;
        for (int angle = 0; angle < std::ssize(normals_); ++angle)
            for (int distance = -farthest_; distance <= farthest_; ++distance)
                if (const int votes = votes_[Index(angle, distance)]; votes >= minimumVotes && IsPeak(angle, distance))
                    peaks.emplace_back(votes, distance, angle);
        // Compares votes first, then distance, then angle, all descending, so lines with equal
        // votes still come in a fixed order.
        std::ranges::sort(peaks, std::greater{});
        std::vector<HoughLine> lines;
        lines.reserve(peaks.size());
        for (const auto& [votes, distance, angle] : peaks) lines.push_back({normals_[angle], distance * rho_});
        return lines;
    }

private:
    // One block of counters per normal, shifted so that the distance -farthest_ falls on the
    // block's first place and 0 on its middle.
    int Index(int angle, int distance) const { return angle * (2 * farthest_ + 1) + farthest_ + distance; }

    void Vote(ZVPoint pixel) {
        for (int angle = 0; angle < std::ssize(normals_); ++angle)
            if (const int distance = Round(Dot(pixel, normals_[angle]) / rho_); distance <= farthest_)
                ++votes_[Index(angle, distance)];
    }

    bool IsPeak(int angle, int distance) const {
        const int lastAngle = std::min<int>(angle + angleReach_, std::ssize(normals_) - 1);
        const int lastDistance = std::min(distance + distanceReach_, farthest_);
        for (int a = std::max(angle - angleReach_, 0); a <= lastAngle; ++a)
            for (int d = std::max(distance - distanceReach_, -farthest_); d <= lastDistance; ++d)
                if (votes_[Index(a, d)] > votes_[Index(angle, distance)]) return false;
        return true;
    }

    // Members are initialised in this order, whatever the constructor's list says. `farthest_`
    // needs `rho_`, and `votes_` needs `normals_` and `farthest_`, so they must stay behind them.
    std::vector<ZVPoint> normals_;
    float rho_;
    int farthest_;
    int angleReach_;
    int distanceReach_;
    std::vector<int> votes_;
};

}  // namespace

std::vector<LineSeg> ZVHoughLinesP(const ZVImage& edges, HoughSteps steps, int minimumVotes, SegmentLimits limits,
                                   SideDirections directions) {
    const auto normals = NormalsToTry(directions, steps.theta / kRadiansPerDegree);
    const auto lines = Accumulator(edges, steps, normals).PeaksByStrength(minimumVotes);
    return MergeSegments(TraceSegments(edges, lines, limits));
}

}  // namespace NSZentrova::DocumentDetection
