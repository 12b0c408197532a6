#include "matrix/locator/tracking_points.h"

#include <algorithm>
#include <array>

#include "foundation/geometry.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {
namespace {

constexpr float kMaxRunDeviation = 2;
constexpr float kLongestLine = 10000;
constexpr WalkLimits kInsideImage{.margin = 1};

// Ten samples a module, but no closer than a quarter of a pixel nor farther than two.
float StepFor(float moduleSize) {
    constexpr float kStepPerModule = 0.1f;
    constexpr float kShortestStep = 0.25f;
    constexpr float kLongestStep = 2;
    return std::clamp(kStepPerModule * moduleSize, kShortestStep, kLongestStep);
}

// The centres of a finder's modules on the line through its centre. None when the line leaves the image.
std::optional<std::array<ZVPoint, kFinderModules>> CrossFinder(const Ink& ink, ZVPoint center, ZVPoint step) {
    const auto line = WalkDiameter(ink, center, step, kFinderRings, kInsideImage);
    if (!line) return std::nullopt;
    // The three modules of the centre show no edges; the outer two are taken to be as wide as the outer ring.
    const auto& before = line->backward.counts;
    const auto& after = line->forward.counts;
    const std::array widths{before[2], before[1], before[2], line->CenterRun() - before[2] - after[2],
                            after[2],  after[1],  after[2]};
    const float mean = static_cast<float>(line->Total()) / kFinderModules;
    const bool verified = std::all_of(widths.begin(), widths.end(),
                                      [&](int width) { return ZVPositiveDeviation(mean, width) <= kMaxRunDeviation; });

    std::array<ZVPoint, kFinderModules> centers;
    ZVPoint edge = line->backward.LastOf(kFinderRings) - step / 2;
    for (int i = 0; i < kFinderModules; ++i) {
        centers[i] = edge + step * (0.5f * widths[i]);
        centers[i].valid = verified;
        edge += step * widths[i];
    }
    return centers;
}

// Distances along a line at which the colour changes; run i lies between edges i and i + 1.
class Runs {
public:
    explicit Runs(std::vector<float> edges) : edges_(std::move(edges)) {}

    int Count() const { return static_cast<int>(edges_.size()) - 1; }
    float Middle(int run) const { return (edges_[run] + edges_[run + 1]) / 2; }

    // Removes specks and restores modules that have run together.
    void Repair() {
        if (Count() < 1) return;
        const float usual = UsualLength();
        MergeThinPairs(usual / 2);
        SplitLongRuns(2 * usual);
    }

    bool IsEvenlySpaced() const {
        for (int run = 2; run < Count(); ++run)
            if (ZVPositiveDeviation(Middle(run) - Middle(run - 1), Middle(run - 1) - Middle(run - 2)) >
                kMaxRunDeviation)
                return false;
        return true;
    }

private:
    float LengthOf(int run) const { return edges_[run + 1] - edges_[run]; }

    // The mean length, leaving out the specks.
    float UsualLength() const {
        const float speck = 0.5f * (edges_.back() - edges_.front()) / Count();
        float sum = 0;
        int count = 0;
        for (int run = 0; run < Count(); ++run) {
            if (LengthOf(run) <= speck) continue;
            sum += LengthOf(run);
            ++count;
        }
        return sum / count;
    }

    // Two thin runs go to the shorter of their neighbours.
    void MergeThinPairs(float thin) {
        for (int run = 1; run + 1 < Count(); ++run) {
            if (LengthOf(run) >= thin || LengthOf(run + 1) >= thin) continue;
            const bool toPrevious = run + 2 == Count() || LengthOf(run - 1) < LengthOf(run + 2);
            const auto first = edges_.begin() + run + (toPrevious ? 0 : 1);
            edges_.erase(first, first + 2);
        }
    }

    // A long run becomes three, the outer two as long as its neighbours.
    void SplitLongRuns(float longest) {
        constexpr int kMaxSplits = 3;
        for (int run = 1, splits = 0; run + 1 < Count() && splits < kMaxSplits; ++run) {
            const float first = edges_[run] + LengthOf(run - 1);
            const float second = edges_[run + 1] - LengthOf(run + 1);
            if (LengthOf(run) <= longest || first >= second) continue;
            edges_.insert(edges_.begin() + run + 1, {first, second});
            ++splits;
        }
    }

    std::vector<float> edges_;
};

// The `count` module centres between the rings of two finders, in which the two points lie. Empty on failure. The
// line first passes what it starts in of `ringColour` (true for ink), and leaves there the colour of the last run it
// recorded, which the next line passes in its turn.
std::vector<ZVPoint> ReadTimingLine(const Ink& ink, ZVPoint from, ZVPoint to, int count, bool& ringColour) {
    constexpr int kMaxRingModules = 5;
    constexpr int kMaxSurplusEdges = 10;
    const float length = Length(to - from);
    if (!(length > 1 && length <= kLongestLine)) return {};
    const ZVPoint direction = (to - from) / length;
    const float step = StepFor(length / count);

    const int samples = Truncate(length / step) + 1;
    InkRay ray(ink, from, direction * step);
    ray.Pass(ringColour, Truncate(kMaxRingModules * length / count / step));
    std::vector<float> edges;
    edges.reserve(count + 2 * kMaxSurplusEdges);
    for (bool isInk = ink.At(from + direction * (ray.Position() * step)); ray.Position() < samples; isInk = !isInk) {
        if (std::ssize(edges) > count + kMaxSurplusEdges) return {};
        edges.push_back(ray.Position() * step);
        ringColour = isInk;
        ray.Pass(isInk, samples);
    }

    Runs runs(std::move(edges));
    runs.Repair();
    if (runs.Count() != count || !runs.IsEvenlySpaced()) return {};
    std::vector<ZVPoint> centers(count, {.valid = true});
    for (int i = 0; i < count; ++i) centers[i] += from + direction * (runs.Middle(i) - step / 2);
    return centers;
}

// Reads parallel lines across the width of the finders' outer rings and takes the middle one of those that succeed.
std::vector<ZVPoint> ReadTimingPattern(const Ink& ink, const RadialRuns& fromRing, const RadialRuns& toRing,
                                       int count) {
    constexpr int kLines = 4;
    std::array<std::vector<ZVPoint>, kLines> lines;
    int first = kLines;
    int last = 0;
    bool ringColour = true;  // the finders' colour, which is the ink
    for (int line = 0; line < kLines; ++line) {
        const auto across = [&](const RadialRuns& ring) {
            return Lerp(ring.FirstBeyond(kFinderRings - 1), ring.FirstBeyond(kFinderRings), 1.f * line / kLines);
        };
        lines[line] = ReadTimingLine(ink, across(fromRing), across(toRing), count, ringColour);
        if (lines[line].empty()) continue;
        first = std::min(first, line);
        last = line;
    }
    for (int line = (first + last) / 2; line <= last; ++line)
        if (!lines[line].empty()) return std::move(lines[line]);
    return {};
}

}  // namespace

std::optional<std::vector<ZVPoint>> GetTrackingPoints(const ZVImage& image, ZVPoint from, ZVPoint to, ZVPoint third,
                                                      int threshold, int count) {
    const float length = Length(to - from);
    const Ink ink = Ink::OfColourAt(image, threshold, from);
    if (!(length > 1 && length <= kLongestLine) || third == from || !ink.At(to)) return std::nullopt;

    const ZVPoint along = (to - from) / length * StepFor(length / count);
    const ZVPoint across = Normalized(third - from) / 2;
    const auto firstFinder = CrossFinder(ink, from, along);
    const auto secondFinder = CrossFinder(ink, to, along);
    const auto fromRing = WalkRadius(ink, from, across, kFinderRings, kInsideImage);
    const auto toRing = WalkRadius(ink, to, across, kFinderRings, kInsideImage);
    if (!firstFinder || !secondFinder || !fromRing || !toRing) return std::nullopt;

    std::vector<ZVPoint> points = ReadTimingPattern(ink, *fromRing, *toRing, count);
    if (points.empty()) return std::nullopt;
    points.insert(points.begin(), firstFinder->begin(), firstFinder->end());
    points.insert(points.end(), secondFinder->begin(), secondFinder->end());
    return points;
}

std::vector<ZVPoint> GetTrackingPointsUniversal(const ZVImage& image, ZVPoint start, ZVPoint end, float step, int count,
                                                int threshold) {
    const float length = Length(end - start);
    if (!(length > 0 && length <= kLongestLine)) return {};
    const ZVPoint direction = (end - start) / length;
    const Ink dark{image, threshold};

    const int samples = Truncate(length / step) + 2;
    std::vector<ZVPoint> centers;
    centers.reserve(count);
    InkRay ray(dark, start, direction * step);
    bool isDark = dark.At(start);
    ray.Pass(isDark, samples);
    while (std::ssize(centers) < count) {
        isDark = !isDark;
        const float runLength = ray.Pass(isDark, samples) * step;
        if (ray.Position() == samples) break;
        // The first and the last module border on a finder or the quiet zone and may be of any length.
        const bool isInner = !centers.empty() && std::ssize(centers) + 1 < count;
        if (isInner && ZVPositiveDeviation(runLength, length / count) > kMaxRunDeviation) return {};
        centers.push_back(start + direction * (ray.Position() * step - runLength / 2));
    }
    return centers;
}

}  // namespace NSZentrova::ZVCommon2D
