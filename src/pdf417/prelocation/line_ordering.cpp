#include "pdf417/prelocation/line_ordering.h"

#include <algorithm>
#include <limits>

#include "pdf417/outliers.h"
#include "pdf417/smooth_curve.h"

namespace NSZentrova::pdf417 {
namespace {

// Measures along a side of the boundary, from where the first line meets it.
struct Ruler {
    ZVPoint origin;
    ZVPoint direction;

    Ruler(const Segment& side, const MagnitudeLines& lines, SegmentEnd end) : direction(side.Direction()) {
        float first = std::numeric_limits<float>::max();
        for (const ZVMagnitudeLine& line : lines) first = std::min(first, Dot(line.*end - side.start, direction));
        origin = side.start + direction * first;
    }

    float DistanceTo(ZVPoint p) const { return ZVDistanceBetweenTwoPoints(origin, p); }
    ZVPoint At(float distance) const { return origin + direction * distance; }
};

struct SortedLine : Segment {
    float distance;  // along the first side
    float weight;
};
using SortedLines = std::vector<SortedLine>;

// The order of lines along the first side.
bool ZVCompareLineDistance(const SortedLine& a, const SortedLine& b) { return a.distance < b.distance; }

// The outermost lines lose a third of their weight: start and stop patterns have long edges that bound no column.
SortedLines Sorted(const MagnitudeLines& lines, const Ruler& ruler) {
    SortedLines sorted;
    for (const ZVMagnitudeLine& line : lines) sorted.push_back({line, ruler.DistanceTo(line.start), line.weight});
    std::ranges::sort(sorted, ZVCompareLineDistance);
    if (sorted.empty()) return sorted;
    const float span = sorted.back().distance - sorted.front().distance;
    const float middle = sorted.front().distance + span / 2;
    if (span > 0)
        for (SortedLine& line : sorted) line.weight /= 1 + std::abs(line.distance - middle) / span;
    return sorted;
}

// A line and its place in the regular sequence; places between two links have no line.
struct Link {
    int line;
    int place;
};
using Chain = std::vector<Link>;

constexpr int kMaxLineStep = 5;

// Grows a chain from a pair of lines, in both directions, while a line lies where the spacing so far expects one.
class ChainGrower {
public:
    ChainGrower(const SortedLines& lines, int first, int second) : lines_(lines), chain_{{first, 0}, {second, 1}} {
        const float spacing = Spacing(first, second);
        Grow(+1, spacing);
        ratio_ = 1 / ratio_;
        Grow(-1, spacing);
    }

    // Wide spacings are preferred to the narrow ones inside start and stop patterns.
    float Total() const { return score_ * std::sqrt(std::sqrt(spacing_)); }
    const Chain& Links() const { return chain_; }

private:
    struct Step {
        int line = 0;
        int places = 0;
        float score = 0;
    };

    float Spacing(int a, int b) const { return ZVDistanceBetweenTwoPoints(lines_[a].start, lines_[b].start); }

    Step BestStep(int from, int direction, float tolerance) const {
        constexpr int kMaxPlaceStep = 6;
        Step best;
        float expected = ratio_ * spacing_;
        float increment = spacing_;
        for (int places = 1; places <= kMaxPlaceStep; ++places) {
            for (int step = 1; step <= kMaxLineStep; ++step) {
                const int line = from + step * direction;
                if (line < 0 || line >= std::ssize(lines_)) break;
                const float ratio = ZVPositiveDeviation(Spacing(from, line), expected);
                const float deviation = ratio * ratio;
                if (!(deviation < tolerance)) continue;
                const float score = std::sqrt(lines_[line].weight * lines_[from].weight) / deviation / places;
                if (score > best.score) best = {line, places, score};
            }
            increment *= ratio_;
            expected += increment;
        }
        return best;
    }

    void Grow(int direction, float firstSpacing) {
        constexpr float kFirstTolerance = 1.5f;
        constexpr float kTightening = 1.015f;
        constexpr size_t kTightensBelow = 19;
        spacing_ = firstSpacing;
        for (float tolerance = kFirstTolerance;;) {
            const Link from = direction > 0 ? chain_.back() : chain_.front();
            const Step step = BestStep(from.line, direction, tolerance);
            if (step.score <= 0) return;

            const float spacing = Spacing(from.line, step.line) / step.places;
            const float adoption = chain_.size() == 2 ? 0.8f : 0.2f;  // the first ratio has no history to respect
            ratio_ = std::lerp(ratio_, spacing / spacing_, adoption);
            spacing_ = spacing;
            if (chain_.size() < kTightensBelow) tolerance /= kTightening;
            score_ += step.score;
            chain_.insert(direction > 0 ? chain_.end() : chain_.begin(),
                          {step.line, from.place + step.places * direction});
        }
    }

    const SortedLines& lines_;
    Chain chain_;
    float spacing_ = 0;
    float ratio_ = 1;  // of one spacing to the one before
    float score_ = 0;
};

// Its places count from 0.
Chain BestChain(const SortedLines& lines) {
    constexpr int kFirstLineChoices = 6;
    const int count = static_cast<int>(lines.size());
    Chain best;
    float bestTotal = 0;
    for (int first = 0; first < std::min(count, kFirstLineChoices); ++first) {
        for (int second = first + 1; second <= std::min(first + kMaxLineStep, count - 1); ++second) {
            const ChainGrower grown(lines, first, second);
            if (!(grown.Total() > bestTotal)) continue;
            bestTotal = grown.Total();
            best = grown.Links();
        }
    }
    const int firstPlace = best.empty() ? 0 : best.front().place;
    for (Link& link : best) link.place -= firstPlace;
    return best;
}

// Where the chain puts the line of any place.
class SpacingModel {
public:
    SpacingModel(const SortedLines& lines, const Chain& chain, const Ruler& first, const Ruler& second)
        : first_(first),
          second_(second),
          starts_(Distances(lines, chain, first, &Segment::start)),
          ends_(Distances(lines, chain, second, &Segment::end)) {}

    Segment LineAt(int place) const { return {first_.At(starts_(place)), second_.At(ends_(place))}; }

private:
    static std::vector<ZVPoint> Distances(const SortedLines& lines, const Chain& chain, const Ruler& ruler,
                                          SegmentEnd end) {
        std::vector<ZVPoint> points;
        for (const Link& link : chain) points.push_back(Sample(link.place, ruler.DistanceTo(lines[link.line].*end)));
        return points;
    }

    Ruler first_, second_;
    SmoothCurve starts_, ends_;
};

// Drops the links that stray from a smooth spacing, the worst first and little more than half of them.
SpacingModel Prune(const SortedLines& lines, Chain& chain, const Ruler& first, const Ruler& second) {
    constexpr float kMaxError = 2;
    for (const size_t fewest = std::max<size_t>(3, chain.size() / 2);;) {
        const SpacingModel model(lines, chain, first, second);
        const auto error = [&](const Link& link) {
            const Segment expected = model.LineAt(link.place);
            const Segment& found = lines[link.line];
            return std::max(Length(expected.start - found.start), Length(expected.end - found.end));
        };
        if (chain.size() < fewest || !EraseWorst(chain, kMaxError, error)) return model;
    }
}

// One line for each place of the best chain; none when the chain is too short.
std::vector<Segment> RegularSequence(const SortedLines& lines, const Ruler& first, const Ruler& second) {
    constexpr size_t kMinLinks = 4;
    Chain chain = BestChain(lines);
    if (chain.size() < kMinLinks) return {};
    std::vector<Segment> sequence(chain.back().place + 1);
    const SpacingModel model = Prune(lines, chain, first, second);
    if (chain.size() < kMinLinks) return {};
    for (int place = 0; place < std::ssize(sequence); ++place) sequence[place] = model.LineAt(place);
    for (const Link& link : chain) sequence[link.place] = lines[link.line];
    return sequence;
}

}  // namespace

std::vector<Segment> ZVOrderLinesMicro(const MagnitudeLines& lines, ZVLinesBoundary& boundary) {
    const Ruler first(boundary.firstSide, lines, &Segment::start);
    const Ruler second(boundary.secondSide, lines, &Segment::end);
    const SortedLines sorted = Sorted(lines, first);
    std::vector<Segment> sequence = RegularSequence(sorted, first, second);
    if (sequence.empty()) return {sorted.begin(), sorted.end()};

    for (Segment* side : {&boundary.firstSide, &boundary.secondSide})
        *side = {side->Meet(sequence.front()), side->Meet(sequence.back())};
    ExtendAtBothEnds(sequence);
    ExtendAtBothEnds(sequence);
    return sequence;
}

void ExtendAtBothEnds(std::vector<Segment>& lines) {
    lines.push_back(Lerp(lines.end()[-2], lines.back(), 2));
    lines.insert(lines.begin(), Lerp(lines[1], lines[0], 2));
}

}  // namespace NSZentrova::pdf417
