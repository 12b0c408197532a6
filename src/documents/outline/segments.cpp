/*
 * Turns endless lines into segments that edge pixels really cover, and joins the pieces of one
 * side. The tracing walks along each line, gathers pixels into runs, takes the best stretch of
 * each run and tests its coverage and straightness. An accepted segment's pixels are erased from a
 * working copy, so later lines can't claim them again; the order of the lines therefore decides
 * who gets shared pixels. Merging relies on the same order to choose leaders. Support is counted
 * separately, on whatever edge image the caller passes.
 */
#include "documents/outline/segments.h"

#include <optional>

#include "foundation/geometry.h"

namespace NSZentrova::DocumentDetection {
namespace {

constexpr float kLineReach = 2;  // a pixel this near to a line belongs to it
constexpr std::size_t kFewestPoints = 6;

using Points = std::span<const ZVPoint>;

// Decides whether a line is walked by columns or by rows. It also keeps the larger part of the
// normal as the divisor in EdgeAtStep, so that is never zero for a unit normal. A line at exactly
// 45 degrees counts as upright.
bool IsLevel(const HoughLine& line) { return std::abs(line.normal.x) < std::abs(line.normal.y); }

// Finds the longest stretch of a run that is dense but for short interruptions. After an interruption the points must
// be dense for a while before the stretch counts as going on.
class StretchFinder {
public:
    StretchFinder(Points run, ZVPoint direction) : run_(run), direction_(direction) {}

    // Goes through the run once and uses up the object's state, so call it once. Each point falls
    // into one of three cases: the stretch is dense, a gap widens, or density is returning after a
    // gap. The result is a view into the run, which must outlive it, and is empty when no stretch
    // is long enough.
    Points Best() {
        for (int i = 1; i < std::ssize(run_); ++i) {
            const float step = LengthBetween(i - 1, i);
            if (dense_)
                StepWhileDense(i, step);
            else if (step > kDenseStep)
                WidenGap(i, step);
            else
                Recover(i, step);
        }
        // A run that ends before density has recovered closes at the last point before the gap,
        // and the few points after it are dropped.
        Offer(dense_ ? lastDense_ : end_);
        return best_;
    }

private:
    // Lets through diagonal neighbours, which are 1.41 apart, while a missing pixel on a level
    // line makes a step of 2 and opens a gap.
    static constexpr float kDenseStep = 1.5f;
    static constexpr float kLongestGap = 30;
    static constexpr float kRecovery = 10;
    static constexpr float kShortestStretch = 30;

    float LengthBetween(int from, int to) const { return std::abs(Dot(run_[to] - run_[from], direction_)); }

    void Offer(int end) {
        // Also refuses the initial `end_` of -1, when there is no stretch yet.
        if (start_ >= end) return;
        const float length = LengthBetween(start_, end);
        if (length < kShortestStretch || length <= bestLength_) return;
        bestLength_ = length;
        best_ = run_.subspan(start_, end - start_ + 1);
    }

    void StepWhileDense(int i, float step) {
        if (step <= kDenseStep) {
            lastDense_ = i;
            return;
        }
        end_ = lastDense_;
        gap_ = recovered_ = 0;
        dense_ = false;
        WidenGap(i, step);
    }

    void WidenGap(int i, float step) {
        // A recovery that broke off counts as part of the gap: a gap of 5, then 4 recovered, then
        // a step of 3 make 12.
        gap_ += step + recovered_;
        recovered_ = 0;
        resumption_ = i;
        if (gap_ <= kLongestGap) return;
        // The gap is too long to bridge, so the stretch before it is closed and a new one starts
        // at this point, counted as dense at once.
        Offer(end_);
        start_ = lastDense_ = i;
        dense_ = true;
    }

    void Recover(int i, float step) {
        recovered_ += step;
        if (recovered_ < kRecovery) return;
        dense_ = true;
        if (gap_ > kLongestGap) {  // only the gap before the run is, and then the stretch starts with the run
            start_ = resumption_;
            return;
        }
        lastDense_ = i;
        // A piece shorter than 10 pixels before the gap is not worth bridging to, so the stretch
        // starts after the gap instead.
        if (end_ >= start_ && LengthBetween(start_, end_) < kRecovery) start_ = resumption_;
    }

    Points run_;
    ZVPoint direction_;
    bool dense_ = false;
    int start_ = 0;
    int end_ = -1;  // of the stretch before the present gap
    int lastDense_ = 0;
    int resumption_ = 0;  // the first point after the present gap
    // Begins as if after a gap that is too long, so the first points must prove dense like those
    // after a break.
    float gap_ = kLongestGap + 1;
    float recovered_ = 0;
    Points best_;
    float bestLength_ = 0;
};

// The points come in the order of the walk, one for each step at most.
bool IsWellCovered(Points points, const HoughLine& line) {
    constexpr float kMinimumCoverage = 0.45f;
    constexpr int kShortestUnbrokenBlock = 8;
    const auto stepOf = [&](ZVPoint p) { return IsLevel(line) ? p.x : p.y; };
    int block = 1;
    int longestBlock = 1;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Coordinates are whole pixels, so the comparison with 1 is exact. A skipped column or row
        // starts a new block.
        block = stepOf(points[i]) - stepOf(points[i - 1]) == 1 ? block + 1 : 1;
        longestBlock = std::max(longestBlock, block);
    }
    const float range = stepOf(points.back()) - stepOf(points.front()) + 1;
    // Points that span 100 steps must number at least 45, with 8 of them in consecutive steps.
    // This rejects pixels that are scattered evenly but never form a line.
    return points.size() >= kMinimumCoverage * range && longestBlock >= kShortestUnbrokenBlock;
}

template <typename Measure>
float MedianOf(Points points, Measure measure) {
    std::vector<float> values(points.size());
    std::ranges::transform(points, values.begin(), measure);
    // For an even count this is the upper of the two middle values: 3 for 1, 2, 3, 4. The points
    // must not be empty.
    const auto middle = values.begin() + std::ssize(values) / 2;
    std::ranges::nth_element(values, middle);
    return *middle;
}

// Close to the line as a whole, and without drifting from it in any quarter.
bool IsStraight(Points points, const HoughLine& line) {
    constexpr float kLargestOffset = 2.5f;
    constexpr float kTypicalOffset = 1.8f;
    constexpr float kLargestDrift = 1.6f;
    const auto offset = [&](ZVPoint p) { return Dot(p, line.normal) - line.distance; };
    const auto distance = [&](ZVPoint p) { return std::abs(offset(p)); };
    if (distance(std::ranges::max(points, {}, distance)) > kLargestOffset) return false;
    if (MedianOf(points, distance) > kTypicalOffset) return false;
    // The points must be sorted along the line for the parts to be quarters of its length. 43
    // points split into 10, 10, 10 and 13, as the last part takes the rest; 6 points make three
    // parts of 2.
    const std::size_t quarter = std::max<std::size_t>(2, points.size() / 4);
    for (std::size_t part = 0; part < 4 && part * quarter < points.size(); ++part) {
        const Points rest = points.subspan(part * quarter);
        const Points own = part < 3 ? rest.first(std::min(quarter, rest.size())) : rest;
        // The offset is signed here, so noise on both sides cancels out, while a tilt or bend that
        // pulls a quarter to one side shows.
        if (std::abs(MedianOf(own, offset)) > kLargestDrift) return false;
    }
    return true;
}

std::optional<LineSeg> SegmentThrough(Points stretch, HoughLine line, int minLineLength) {
    constexpr float kFewestPointsPerPixel = 0.1f;
    // The count comes first because the coverage test reads the first and last points, and a run
    // without a good stretch arrives here empty. Coverage also needs the points in the order of
    // the walk, before the sort below.
    if (stretch.size() < kFewestPoints || !IsWellCovered(stretch, line)) return std::nullopt;
    // Replaces the voted distance, which is a multiple of `rho`, by the median of the stretch's
    // own points. The direction stays as voted.
    line.distance = MedianOf(stretch, [&](ZVPoint p) { return Dot(p, line.normal); });
    std::vector<ZVPoint> points(stretch.begin(), stretch.end());
    std::ranges::stable_sort(points, {}, [&](ZVPoint p) { return Dot(p, Perpendicular(line.normal)); });
    if (!IsStraight(points, line)) return std::nullopt;

    const auto onLine = [&](ZVPoint p) {
        // Moves a point at right angles onto the line and rounds it to a whole pixel, so a stray
        // end pixel doesn't tilt the segment.
        return ToPoint(Round(p - line.normal * (Dot(p, line.normal) - line.distance)));
    };
    const LineSeg segment{onLine(points.front()), onLine(points.back())};
    const float length = Length(segment.b - segment.a);
    if (length < minLineLength || points.size() < kFewestPointsPerPixel * length) return std::nullopt;
    return segment;
}

// The edge pixel nearest to the line in one column of a level line, or in one row of an upright one.
std::optional<ZVPoint> EdgeAtStep(const ZVImage& edges, const HoughLine& line, int step) {
    const bool level = IsLevel(line);
    // Swapping the normal's parts for an upright line lets the same formula solve for the column
    // instead of the row.
    const ZVPoint normal = level ? line.normal : ZVPoint{line.normal.y, line.normal.x};
    // With a normal of (0, 1) and a distance of 20, each column expects row 20 and looks at rows
    // 18 to 22. On a slanted line the true distance is shorter than the one across, so it is
    // checked again for each pixel.
    const float expected = (line.distance - step * normal.x) / normal.y;
    const int last = std::min((level ? edges.height : edges.width) - 1, Truncate(std::ceil(expected + kLineReach)));
    std::optional<ZVPoint> nearest;
    float nearestDistance = 0;
    for (int cross = std::max(0, Truncate(std::floor(expected - kLineReach))); cross <= last; ++cross) {
        const ZVPointInt pixel = level ? ZVPointInt{step, cross} : ZVPointInt{cross, step};
        if (edges.At(pixel.x, pixel.y) == 0) continue;
        const float distance = std::abs(Dot(ToPoint(pixel), line.normal) - line.distance);
        if (distance > kLineReach || (nearest && distance >= nearestDistance)) continue;
        nearest = ToPoint(pixel);
        nearestDistance = distance;
    }
    return nearest;
}

std::vector<std::vector<ZVPoint>> RunsAlong(const ZVImage& edges, const HoughLine& line, int maxLineGap) {
    std::vector<std::vector<ZVPoint>> runs;
    // Starts above the limit so that the first pixel found opens a run; `runs.back()` is therefore
    // never called on an empty list. With a limit of 2, two missing steps keep a run going and
    // three end it.
    int misses = maxLineGap + 1;
    for (int step = 0; step < (IsLevel(line) ? edges.width : edges.height); ++step) {
        const auto edge = EdgeAtStep(edges, line, step);
        if (edge && misses > maxLineGap) runs.emplace_back();
        if (edge) runs.back().push_back(*edge);
        misses = edge ? 0 : misses + 1;
    }
    return runs;
}

void EraseAround(const LineSeg& segment, ZVImage& edges) {
    const ZVRect bounds = ZVPointsToRectangle(std::array{segment.a, segment.b});
    const ZVPoint reach{kLineReach, kLineReach};
    const ZVPointInt first = Round(bounds.Min() - reach);
    const ZVPointInt last = Round(bounds.Max() + reach);
    for (int y = std::max(first.y, 0); y <= std::min(last.y, edges.height - 1); ++y)
        for (int x = std::max(first.x, 0); x <= std::min(last.x, edges.width - 1); ++x)
            if (edges.At(x, y) != 0 &&
                ZVPointDistanceFromLineSegment(ToPoint({x, y}), segment.a, segment.b) <= kLineReach)
                edges.At(x, y) = 0;
}

bool Continues(const LineSeg& leader, const LineSeg& other) {
    constexpr float kLargestTurn = 3 * kRadiansPerDegree;
    constexpr float kSidewaysLimit = 4;
    constexpr float kGapLimit = 50;
    const ZVPoint direction = Normalized(leader.b - leader.a);
    const ZVPoint toA = other.a - leader.a;
    const ZVPoint toB = other.b - leader.a;
    if (ZVMinAnglesDifferencePi(AngleOf(direction), AngleOf(other.b - other.a)) > kLargestTurn) return false;
    // Both ends must lie within 4 pixels of the leader's line, prolonged if need be, so parallel
    // lines side by side stay apart.
    if (std::max(std::abs(Cross(direction, toA)), std::abs(Cross(direction, toB))) >= kSidewaysLimit) return false;
    const auto [from, to] = std::minmax({Dot(toA, direction), Dot(toB, direction)});
    // Positions count from the leader's start. For a leader 100 long and another segment from 130
    // to 180, the gap is max(130 - 100, -180) = 30, and they join. Overlapping segments give a
    // negative gap.
    return std::max(from - Length(leader.b - leader.a), -to) < kGapLimit;
}

}  // namespace

std::vector<LineSeg> TraceSegments(const ZVImage& edges, std::span<const HoughLine> lines, SegmentLimits limits) {
    ZVImage unclaimed = edges.Clone();
    std::vector<LineSeg> segments;
    for (const HoughLine& line : lines) {
        // All runs of a line are gathered before the first of them erases anything, so erasing
        // affects the lines that follow.
        for (const std::vector<ZVPoint>& run : RunsAlong(unclaimed, line, limits.maxLineGap)) {
            const Points stretch = StretchFinder(run, Perpendicular(line.normal)).Best();
            if (const auto segment = SegmentThrough(stretch, line, limits.minLineLength)) {
                EraseAround(*segment, unclaimed);
                segments.push_back(*segment);
            }
        }
    }
    return segments;
}

std::vector<LineSeg> MergeSegments(std::span<const LineSeg> segments) {
    std::vector<LineSeg> merged;
    std::vector<bool> joined(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (joined[i]) continue;
        const LineSeg& leader = segments[i];
        const auto isBefore = [&](ZVPoint p, ZVPoint q) { return Dot(q - p, leader.b - leader.a) > 0; };
        LineSeg whole = leader;
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            // Compared with the leader as it was found, not with the grown `whole`, so a chain of
            // pieces can't creep further and further from it.
            if (joined[j] || !Continues(leader, segments[j])) continue;
            joined[j] = true;
            // The ends may run either way in each segment, so both are ordered along the leader's
            // direction and the outermost are kept.
            whole.a = std::min({whole.a, segments[j].a, segments[j].b}, isBefore);
            whole.b = std::max({whole.b, segments[j].a, segments[j].b}, isBefore);
        }
        merged.push_back(whole);
    }
    return merged;
}

int calculateLineSupport(const LineSeg& segment, const ZVImage& edges) {
    const auto hasEdgeAround = [&](ZVPointInt p) {
        for (int y = p.y - 1; y <= p.y + 1; ++y)
            for (int x = p.x - 1; x <= p.x + 1; ++x)
                if (edges.Contains(x, y) && edges.At(x, y) != 0) return true;
        return false;
    };
    const int steps = Truncate(Length(segment.b - segment.a));
    // Avoids a division by zero below for a segment shorter than a pixel.
    if (steps < 1) return 0;
    int support = 0;
    // Both ends are included, so a segment of length 100 has 101 samples and a support of at most
    // 101. A sample counts when its own pixel or one of the eight around it is an edge, which
    // forgives a line that is one pixel off.
    for (int i = 0; i <= steps; ++i)
        support += hasEdgeAround(Truncate(segment.a + (segment.b - segment.a) * i / steps));
    return support;
}

}  // namespace NSZentrova::DocumentDetection
