/*
 * Joins traced lines of one polarity into whole edges, scores them by how much they support each
 * other, and fits the two sides between which the best of them run. Two fields carry the state
 * from step to step: a weight of 0 marks a line for erasure, and a positive group score marks a
 * member of the group. Scores must therefore be given before a boundary is sought, and the
 * boundary found before lines are admitted or stretched to it. Starts and ends are taken as they
 * stand, so the lines must all run about the same way.
 */
#include "pdf417/prelocation/line_grouping.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pdf417/outliers.h"

namespace NSZentrova::pdf417 {
namespace {

constexpr size_t kMinGroupSize = 4;

// Visits the ordered pairs of lines for which `strength` is positive when their turn comes.
template <typename Visit>
void ForEachPair(MagnitudeLines& lines, float ZVMagnitudeLine::*strength, Visit visit) {
    // Each pair comes up twice, once in either order. The strengths are read again at every step,
    // so a visit that sets one to 0 takes that line out of the rest of the walk. A visit must not
    // add or erase lines, as references into the vector are held.
    for (ZVMagnitudeLine& a : lines)
        for (auto b = lines.begin(); b != lines.end() && a.*strength > 0; ++b)
            if (&a != &*b && (*b).*strength > 0) visit(a, *b);
}

void EraseWeightless(MagnitudeLines& lines) {
    // The negated test also erases a line whose weight is not a number.
    std::erase_if(lines, [](const ZVMagnitudeLine& line) { return !(line.weight > 0); });
}

// How far b's middle lies beside the line of a.
float ZVLineSegmentsDifference(const ZVMagnitudeLine& a, const ZVMagnitudeLine& b) {
    return std::abs(Cross(b.Middle() - a.start, a.direction));
}

float ZVLinesProximity(const ZVMagnitudeLine& a, const ZVMagnitudeLine& b) {
    // Takes the larger of the two distances, because the middle of one line can lie on the other's
    // course while the other's middle is far off its own.
    return std::max(ZVLineSegmentsDifference(a, b), ZVLineSegmentsDifference(b, a));
}

// Lines that differ in direction by less than an angle and lie within some pixels of each other. Most pairs of a
// region's lines are far from parallel, and the angle is the cheaper to tell, so it is told first.
class Collinearity {
public:
    Collinearity(float radians, float pixels) : sine_(std::sin(radians)), pixels_(pixels) {}

    bool operator()(const ZVMagnitudeLine& a, const ZVMagnitudeLine& b) const {
        // The cross product of two unit directions is the sine of their angle, so no arcsine is
        // needed; its absolute value lets lines that run opposite ways pass too.
        return std::abs(Cross(a.direction, b.direction)) < sine_ && ZVLinesProximity(a, b) < pixels_;
    }

private:
    float sine_;
    float pixels_;
};

float Gap(const Segment& a, const Segment& b) { return ZVLineSegmentsDistance(a.start, a.end, b.start, b.end); }

// Lets `line` absorb a piece of the same edge. One that continues it must add more than `minGain` pixels.
void Merge(ZVMagnitudeLine& line, ZVMagnitudeLine& piece, float minGain) {
    constexpr float kContinuationAngle = 0.02f;
    constexpr float kContinuationProximity = 3;
    constexpr float kJoinedWeight = 0.25f;

    // For a line from 0 to 100 and a piece from 110 to 150, these measure 150 and 10, so the piece
    // continues the line at its end. The gain is 50 and, from weights 100 and 40, the joined line
    // gets 35.
    const Segment continued{line.start, piece.end};
    const Segment preceded{piece.start, line.end};
    const bool atEnd = continued.Length() >= preceded.Length();
    const Segment joined = atEnd ? continued : preceded;
    if (joined.Length() >= std::max(line.length, piece.length)) {
        const float gain = Length(atEnd ? piece.end - line.end : piece.start - line.start);
        // On this return both lines keep their weight and stay apart. The test is tighter than the
        // second merging pass, which lets in pairs up to 0.04 radians and 4 pixels apart.
        if (gain <= minGain || !Collinearity(kContinuationAngle, kContinuationProximity)(line, piece)) return;
        line.SetEnds(joined);
        line.weight = (line.weight + piece.weight) * kJoinedWeight;
    } else if (line.length >= piece.length) {
        // The piece lies within the line, as 20 to 60 does in 0 to 100, so the ends stay and only
        // the weight grows.
        line.weight += piece.weight;
    } else {
        // Here the piece covers the line and takes its place, weight included; the copy must come
        // before the piece's weight is cleared.
        line = piece;
    }
    piece.weight = 0;
}

// The length that many long lines share; 0 when no two are alike.
float TypicalLength(const MagnitudeLines& lines) {
    constexpr int kLastBin = 9;
    constexpr int kEnoughLines = 15;
    float longest = 0;
    for (const ZVMagnitudeLine& line : lines) longest = std::max(longest, line.length);
    if (longest <= 0) return 0;

    std::array<int, kLastBin + 1> counts{};
    std::array<float, kLastBin + 1> scores{};
    for (const ZVMagnitudeLine& line : lines) {
        const float size = line.length * kLastBin / longest;
        ++counts[Round(size)];
        scores[Round(size)] += size * size;
    }
    for (int bin = 0; bin <= kLastBin; ++bin)
        scores[bin] *= counts[bin] < 2 ? 0 : std::sqrt(static_cast<float>(std::min(counts[bin], kEnoughLines)));
    // Squared sizes favour long lines, and the root of the count favours common ones. With a
    // longest line of 90, three lines of 90 score about 421 and ten of 40 about 506, so the result
    // is 40. If every bin holds fewer than two lines, all scores are 0 and the first bin gives 0.
    return (std::ranges::max_element(scores) - scores.begin()) * longest / kLastBin;
}

std::vector<ZVPoint> GroupEnds(const MagnitudeLines& lines, SegmentEnd end) {
    std::vector<ZVPoint> points;
    for (const ZVMagnitudeLine& line : lines)
        if (line.groupScore > 0) points.push_back(line.*end);
    return points;
}

// Slightly widened, so that the outermost lines count as inside.
std::optional<Segment> RoughSide(const MagnitudeLines& lines, SegmentEnd end) {
    constexpr float kWidening = 0.01f;
    auto side = FitSegment(GroupEnds(lines, end));
    if (!side) return std::nullopt;
    // A side from x = 100 to 300 becomes 98 to 302.02, the second step measuring from the start
    // already moved.
    side->start.x += (side->start.x - side->end.x) * kWidening;
    side->end.x += (side->end.x - side->start.x) * kWidening;
    return side;
}

bool IsBetweenSides(ZVPoint p, const ZVLinesBoundary& boundary, float tolerance) {
    const Segment& first = boundary.firstSide;
    Segment second = boundary.secondSide;
    // Near 45 degrees the two sides may have been fitted over different axes, and then run against each other.
    if (Dot(first.end - first.start, second.end - second.start) < 0) std::swap(second.start, second.end);
    // The second side is passed end first, so that the four points go round the outline in order.
    return ZVPointBetweenLines(p, first.start, first.end, second.end, second.start, tolerance);
}

std::optional<ZVLinesBoundary> PruneByRoughSides(MagnitudeLines& lines) {
    constexpr float kMinShareOfBestScore = 0.01f;
    constexpr float kTolerance = 10;
    // The maximum needs at least one line, which the caller's size check ensures.
    const float bestScore = std::ranges::max(lines, {}, &ZVMagnitudeLine::groupScore).groupScore;
    for (ZVMagnitudeLine& line : lines)
        if (line.groupScore < kMinShareOfBestScore * bestScore) line.groupScore = 0;

    const auto first = RoughSide(lines, &Segment::start);
    const auto second = RoughSide(lines, &Segment::end);
    if (!first || !second) return std::nullopt;
    const ZVLinesBoundary boundary{*first, *second};
    // The sides were fitted before these lines leave, so it takes the next cycle to fit them
    // without the strays.
    for (ZVMagnitudeLine& line : lines)
        if (line.groupScore > 0 && !IsBetweenSides(line.Middle(), boundary, kTolerance)) line.groupScore = 0;
    return boundary;
}

// Refits the side without its worst points, up to half of them, until the rest lie within a pixel.
std::optional<Segment> TightenSide(Segment side, std::vector<ZVPoint> points) {
    if (points.size() < kMinGroupSize) return std::nullopt;
    for (const size_t half = points.size() / 2; points.size() > half;) {
        if (!EraseWorst(points, 1, [&side](ZVPoint p) { return side.DistanceFromLine(p); })) break;
        const auto refitted = FitSegment(points);
        // Falling below four points gives no side at all: of four points, losing one is already
        // too many.
        if (points.size() < kMinGroupSize || !refitted) return std::nullopt;
        side = *refitted;
    }
    return side;
}

}  // namespace

MagnitudeLines ZVMergeSimilarLines(const MagnitudeLines& lines, bool polarity) {
    constexpr float kAngle = 0.02f;
    constexpr float kProximity = 2;
    constexpr float kMinGain = 10;

    MagnitudeLines merged;
    for (const ZVMagnitudeLine& line : lines)
        if (line.polarity == polarity && line.weight > 0) merged.emplace_back(line).weight = line.length;
    // The close matches are joined first, so that the looser second pass compares longer lines,
    // whose directions are steadier. That pass also asks for twice the gain, 20 pixels.
    for (const float leeway : {1.f, 2.f}) {
        const Collinearity collinear(kAngle * leeway, kProximity * leeway);
        ForEachPair(merged, &ZVMagnitudeLine::weight, [&](ZVMagnitudeLine& a, ZVMagnitudeLine& b) {
            if (collinear(a, b) && Gap(a, b) < std::min(a.length, b.length)) Merge(a, b, kMinGain * leeway);
        });
        EraseWeightless(merged);
    }
    return merged;
}

MagnitudeLines ZVRemoveLinesDuplicates(MagnitudeLines lines) {
    constexpr float kAngle = 0.1f;
    constexpr float kProximity = 5;
    const Collinearity collinear(kAngle, kProximity);
    ForEachPair(lines, &ZVMagnitudeLine::weight, [&](ZVMagnitudeLine& a, ZVMagnitudeLine& b) {
        // Of equal weights the line that comes earlier in the list stays.
        if (collinear(a, b) && Gap(a, b) == 0) (a.weight < b.weight ? a : b).weight = 0;
    });
    EraseWeightless(lines);
    return lines;
}

void ZVGroupLines(MagnitudeLines& lines) {
    constexpr float kScorePerPixel = 0.00001f;
    constexpr float kMaxScore = 1e7f;
    constexpr float kMaxLengthRatio = 1.5f;
    constexpr float kSupportingAngle = 0.7f;
    constexpr float kSupportPerRadian = 0.1f;
    constexpr float kNeighbourBonus = 1.2f;

    const float typical = TypicalLength(lines);
    for (ZVMagnitudeLine& line : lines) {
        if (line.weight > 0) line.groupScore = line.length * kScorePerPixel;
        if (ZVPositiveDeviation(typical, line.length) > kMaxLengthRatio) line.groupScore = 0;
    }
    ForEachPair(lines, &ZVMagnitudeLine::groupScore, [&](ZVMagnitudeLine& line, const ZVMagnitudeLine& other) {
        // Rounding can lift the sine a little above 1, for which the arcsine is not a number.
        const float angle = std::asin(std::min(1.f, std::abs(Cross(line.direction, other.direction))));
        float support = 1 + kSupportPerRadian * std::max(0.f, kSupportingAngle - angle);
        if (ZVLineSegmentsDifference(line, other) <= line.length / 2) support *= kNeighbourBonus;
        // Support multiplies: a parallel neighbour gives 1.07 * 1.2 = 1.284, so twenty of them
        // raise a score about 148 times, while twenty parallel lines farther off raise it about 4
        // times. The cap keeps large groups from overflowing.
        line.groupScore = std::min(line.groupScore * support, kMaxScore);
    });
}

std::optional<ZVLinesBoundary> ZVGetLinesBoundary(MagnitudeLines& lines) {
    constexpr int kPruningCycles = 3;
    if (lines.size() < kMinGroupSize) return std::nullopt;
    std::optional<ZVLinesBoundary> rough;
    for (int cycle = 0; cycle < kPruningCycles; ++cycle)
        if (!(rough = PruneByRoughSides(lines))) return std::nullopt;

    // Ends are gathered afresh, without the lines that the last cycle dropped.
    const auto first = TightenSide(rough->firstSide, GroupEnds(lines, &Segment::start));
    const auto second = TightenSide(rough->secondSide, GroupEnds(lines, &Segment::end));
    if (!first || !second) return std::nullopt;
    return ZVLinesBoundary{*first, *second};
}

void ZVAddLinesInBoundary(MagnitudeLines& lines, const ZVLinesBoundary& boundary, float angleTolerance,
                          float lengthFraction) {
    constexpr float kTolerance = 5;
    ZVPoint sum;
    for (const ZVMagnitudeLine& line : lines)
        if (line.groupScore > 0) sum += line.end - line.start;
    // Summing whole vectors lets longer members count for more in the group's direction.
    const ZVPoint direction = Normalized(sum);
    const float minLength = boundary.secondSide.DistanceFromLine(boundary.firstSide.Middle()) * lengthFraction;

    for (ZVMagnitudeLine& line : lines) {
        // Both ends must lie inside, where pruning looked only at the middle. Members keep their
        // score, and a newcomer gets 1.
        if (line.groupScore == 0 && line.length > minLength && AreParallel(line.direction, direction, angleTolerance) &&
            IsBetweenSides(line.start, boundary, kTolerance) && IsBetweenSides(line.end, boundary, kTolerance))
            line.groupScore = 1;
    }
}

void ZVExpandLinesToBoundary(MagnitudeLines& lines, const ZVLinesBoundary& boundary) {
    for (ZVMagnitudeLine& line : lines) {
        // Must be read before the new ends change the length: 60 pixels seen of 80 give a weight
        // of 0.75.
        const float seen = line.length;
        line.SetEnds(boundary.Clip(line));
        line.weight = 1 / ZVPositiveDeviation(line.length, seen);
    }
}

}  // namespace NSZentrova::pdf417
