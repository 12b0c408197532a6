/*
 * Matches pass through grouping, merging and clean-up, and each block carries its two outer rows,
 * a tally of votes per threshold and a quiet zone score. Grouping must come first, since it sets
 * the angle that merging compares; merging then pools the votes before it picks a threshold from
 * them. Absorbed blocks are only marked inactive while pairs are compared, and leave the vector
 * afterwards. Clean-up by length belongs after merging, when short parts of one character have
 * been joined.
 */
#include "linear/scan/blocks.h"

#include <algorithm>
#include <cmath>

#include "foundation/fit.h"

namespace NSZentrova::linear {
namespace {

constexpr float kMaxWidthDeviation = 1.5f;  // between a block and a match that extends it
// A mean error of this size or more gives a vote no weight; an error of 0.5 leaves a quality of
// 1.5.
constexpr float kWorstUsefulError = 2;

// Keeps one entry for each threshold. Errors are summed here and divided by the count in
// GetBestThreshold, so errors 0.4 and 0.6 at threshold 100 become one entry with sum 1.0 and count
// 2.
void AddThresholdQualityCharacters(ZVCharacterBlock& block, const ThresholdQuality& vote) {
    const auto same = std::ranges::find(block.thresholdVotes, vote.threshold, &ThresholdQuality::threshold);
    if (same == block.thresholdVotes.end()) return block.thresholdVotes.push_back(vote);
    same->errorSum += vote.errorSum;
    same->count += vote.count;
}

ThresholdQuality MakeThresholdQuality(const ZVOnedCharResult& result) { return {result.threshold, result.error, 1}; }

// This is a running average in which the newest reading weighs half, so the order matters: 4, then
// 8, then 8 gives 6 and then 7.
void AverageQuietZones(CharacterReading& into, const CharacterReading& other) {
    into.quietZoneBefore = (into.quietZoneBefore + other.quietZoneBefore) / 2;
    into.quietZoneAfter = (into.quietZoneAfter + other.quietZoneAfter) / 2;
}

// Whether `point` lies beyond the `first` side of a block that so far has only that side.
bool IsOnFirstSide(const CharacterSpan& side, ZVPoint point) {
    // Both distances are equal when the two sides coincide, so callers use this as the tie-break
    // that gives every block the same orientation.
    return ZVPointSide(point, side.start, side.end) == Side::kLeft;
}

// The outline of a block seen on one line only is that line, whatever the tolerance of the test for other outlines:
// a match a pixel beside it must widen it, or a block over a band that narrow could never grow.
bool LiesWithin(const ZVCharacterBlock& block, ZVPoint point) {
    constexpr float kMinHeight = 0.5f;
    constexpr float kOnLine = 0.25f;
    if (std::max(block.StartEdgeLength(), block.EndEdgeLength()) >= kMinHeight) return block.Contains(point);
    return ZVPointDistanceFromLine(point, block.first.start, block.first.end) <= kOnLine;
}

// Outliers.

// The index of the match of `kind` that lies farthest off the lines through all their start and end points.
std::optional<size_t> FindOutlier(const CharacterCache& cache, ZVCharacterType kind) {
    constexpr float kMaxDistance = 2;
    // Both fits share this buffer, which keeps its capacity from call to call, so each fit must
    // clear it first.
    thread_local std::vector<ZVPoint> points;
    const auto fitEdge = [&](ZVPoint CharacterSpan::*edge) {
        points.clear();
        for (const ZVOnedCharResult& result : cache)
            if (result.kind == kind) points.push_back(result.span.*edge);
        return ZVLineFromPointsArray(points);
    };
    const auto startEdge = fitEdge(&CharacterSpan::start);
    const auto endEdge = fitEdge(&CharacterSpan::end);
    // Without a line through both edges nothing can be called an outlier, and RemoveOutliers stops
    // for this kind.
    if (!startEdge || !endEdge) return std::nullopt;

    std::optional<size_t> outlier;
    float worst = 0;
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].kind != kind) continue;
        const float offStart = ZVPointDistanceFromLine(cache[i].span.start, startEdge->start, startEdge->end);
        const float offEnd = ZVPointDistanceFromLine(cache[i].span.end, endEdge->start, endEdge->end);
        // One edge more than 2 pixels off makes a match a candidate, but the sum of both ranks it:
        // offsets 2.1 and 1.9 beat 2.5 and 0. On equal sums the earlier match stays the choice.
        if (std::max(offStart, offEnd) <= kMaxDistance || offStart + offEnd <= worst) continue;
        worst = offStart + offEnd;
        outlier = i;
    }
    return outlier;
}

// Grouping.

// How far from a block a match may lie. The matches after a block are all known to be at its end; starts and stops
// may belong to anything.
float GroupingReach(const OnedBase& decoder, ZVCharacterType kind, float width) {
    constexpr float kConfirmedStartWidths = 2.5f;
    constexpr float kMaxStartDistance = 5;
    if (kind == ZVCharacterTypeAny) return kNoAgreement;
    if (kind != ZVCharacterTypeStart) return width;
    const bool confirmed = decoder.params().charsAfterStart > 0 && !decoder.context().tight;
    // A start backed by the characters after it may lie further off, yet never beyond 5 pixels:
    // width 1.5 gives 3.75, and from width 2 upwards the cap decides. An unconfirmed start of
    // width 4 gets 4.
    return std::min(confirmed ? kConfirmedStartWidths * width : width, kMaxStartDistance);
}

// A refusal leaves the block unchanged, because the distance is tested before ExtendBlock, which
// itself refuses before it alters anything. The caller can therefore offer the same match to the
// next block.
bool JoinBlock(ZVCharacterBlock& block, const ZVOnedCharResult& result, float reach) {
    const ZVPoint middle = result.span.Middle();
    if (block.Contains(middle)) {
        AddThresholdQualityCharacters(block, MakeThresholdQuality(result));
    } else {
        const float distance = std::min(Length(middle - block.first.Middle()), Length(middle - block.last.Middle()));
        if (distance > reach || !ExtendBlock(block, result)) return false;
    }
    block.quietZoneScore += result.quietZoneOk ? 1 : -1;
    AverageQuietZones(block, result);
    return true;
}

// Both sides begin as the same row, and ExtendBlock later pulls one of them away. A founder
// without a quiet zone scores 0 rather than -1, so one later match that has it lifts the score to
// 1, above the zero that the search tests against.
ZVCharacterBlock FoundBlock(const ZVOnedCharResult& result) {
    ZVCharacterBlock block{result};
    block.first = block.last = result.span;
    block.quietZoneScore = result.quietZoneOk ? 1 : 0;
    block.thresholdVotes = {MakeThresholdQuality(result)};
    block.bestThreshold = result.threshold;
    return block;
}

// Merging.

bool MayMerge(const OnedBase& decoder, const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    // The test for activity matters within MergeBlocks: once its outer block has been absorbed,
    // this fails for the rest of the inner loop.
    return a.active && b.active && a.values == b.values && SameCharacter(decoder.params(), a, b);
}

float Height(const ZVCharacterBlock& block) { return Length(block.last.Middle() - block.first.Middle()); }

// The diagonals cross at the centre even when the sides differ in width. On a block seen on one
// line they coincide, and the middle of one diagonal serves instead.
ZVPoint Centre(const ZVCharacterBlock& block) {
    return ZVLineIntersection(block.first.start, block.last.end, block.first.end, block.last.start)
        .value_or(ZVMiddlePoint(block.first.start, block.last.end));
}

bool Covers(const ZVCharacterBlock& whole, const ZVCharacterBlock& part) {
    return whole.Contains(part.first.Middle()) && whole.Contains(part.last.Middle());
}

bool BlocksOverlap(const OnedBase& decoder, const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    constexpr float kMinHeight = 3;
    // Postal blocks one bar apart look alike and overlap, so theirs must line up to within this share of their widths.
    constexpr float kMaxPostalShift = 0.025f;
    // Outlines this low say little about overlap, so such blocks can merge only through
    // BlocksNearby.
    if (Height(a) < kMinHeight || Height(b) < kMinHeight) return false;
    if (decoder.params().family == OnedFamily::kPostal) {
        const ZVPoint centre = ZVMiddlePoint(b.first.Middle(), b.last.Middle());
        const float shift = ZVPointDistanceFromLine(centre, a.first.Middle(), a.last.Middle());
        // Two postal blocks 20 pixels wide may be at most 1 pixel out of line, since 0.025 * 40 =
        // 1.
        if (shift > kMaxPostalShift * (a.first.Width() + b.first.Width())) return false;
    }
    // Tested both ways, because a small block may lie inside a tall one whose own middle points
    // are both outside the small one.
    return b.Contains(a.first.Middle()) || b.Contains(a.last.Middle()) || a.Contains(b.first.Middle()) ||
           a.Contains(b.last.Middle());
}

// Whether one block continues the other along the bars.
bool BlocksNearby(const OnedBase& decoder, const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    constexpr float kMaxAngleDifference = 0.3f;
    constexpr float kMaxAngleOffBars = 0.2f;
    constexpr float kTightGap = 6;
    const bool tight = decoder.context().tight || decoder.params().family == OnedFamily::kPostal;
    const auto gapTo = [&](ZVPoint side) {
        return std::min(Length(side - b.first.Middle()), Length(side - b.last.Middle()));
    };
    // The gap is the shortest of the four distances between a side of one block and a side of the
    // other.
    const float gap = std::min(gapTo(a.first.Middle()), gapTo(a.last.Middle()));
    if (gap > (tight ? kTightGap : std::min(a.first.Width(), b.first.Width()))) return false;
    if (ZVMinAnglesDifference2Pi(a.angle, b.angle) > kMaxAngleDifference) return false;
    // If the blocks continue each other, the line between their centres runs along the bars, and
    // its perpendicular is the reading direction. Swapping the blocks turns that perpendicular
    // round, hence the comparison modulo half a turn, while the two blocks' own angles are
    // compared over the full circle.
    const float across = AngleOf(Perpendicular(Centre(b) - Centre(a)));
    return std::max(ZVMinAnglesDifferencePi(across, a.angle), ZVMinAnglesDifferencePi(across, b.angle)) <=
           kMaxAngleOffBars;
}

// Takes over counts, scores and votes but no geometry: a caller whose block must grow sets its
// sides first. The absorbed block stays in its vector, so iterators and references remain valid.
void Absorb(ZVCharacterBlock& into, ZVCharacterBlock& absorbed) {
    absorbed.active = false;
    into.resultCount += absorbed.resultCount;
    into.quietZoneScore += absorbed.quietZoneScore;
    AverageQuietZones(into, absorbed);
    for (const ThresholdQuality& vote : absorbed.thresholdVotes) AddThresholdQualityCharacters(into, vote);
}

void BlocksUnion(ZVCharacterBlock& a, ZVCharacterBlock& b) {
    // Here the second block survives and the first becomes inactive, so a caller may not assume
    // that `a` is the one that remains.
    if (Covers(b, a)) return Absorb(b, a);
    if (!Covers(a, b)) {
        const bool outer = a.secondNeighbourValue != kNoValue && b.secondNeighbourValue != kNoValue;
        const auto middle = [outer](const CharacterSpan& side) {
            return outer ? ZVMiddlePoint(side.outerStart, side.outerEnd) : side.Middle();
        };
        // The side of `a` whose farthest distance to `b` is smaller faces `b` and gets replaced.
        // With `a` from 0 to 10 and `b` from 8 to 20 along the bars, the first side is 20 away and
        // the last 10, so the last moves to 20 and the union spans 0 to 20.
        const auto farthest = [&](const CharacterSpan& side) {
            return std::max(Length(middle(side) - middle(b.first)), Length(middle(side) - middle(b.last)));
        };
        const float fromFirst = farthest(a.first);
        const float fromLast = farthest(a.last);
        if (fromFirst == fromLast ? IsOnFirstSide(a.first, b.first.Middle()) : fromFirst < fromLast)
            a.first = b.first;
        else
            a.last = b.last;
    }
    Absorb(a, b);
}

}  // namespace

bool SameCharacter(const OnedParams& params, const CharacterReading& a, const CharacterReading& b) {
    if (a.value != b.value || a.direction != b.direction || a.kind != b.kind) return false;
    if (a.kind != ZVCharacterTypeStart) return true;
    // Starts of different symbols can have the same value, so the characters read after them must
    // tell them apart, as far as the parameters say that those were read.
    return (params.charsAfterStart == 0 || a.neighbourValue == b.neighbourValue) &&
           (params.charsAfterStart < 2 || a.values == b.values) &&
           (!params.matchSecondNeighbour || a.secondNeighbourValue == b.secondNeighbourValue);
}

void RemoveOutliers(CharacterCache& cache) {
    constexpr std::ptrdiff_t kMinKept = 3;
    for (int number = ZVCharacterTypeStart; number <= ZVCharacterTypeAddOnStart; ++number) {
        const auto kind = static_cast<ZVCharacterType>(number);
        auto count = std::ranges::count(cache, kind, &ZVOnedCharResult::kind);
        // The floor comes from the original count: of 10 matches at least 5 stay, of 4 at least 3,
        // and 3 or fewer are left alone. Only one match goes per round, because it pulled the
        // fitted lines towards itself and the others must be measured against new ones.
        for (const auto floor = std::max(count / 2, kMinKept); count > floor; --count) {
            const auto outlier = FindOutlier(cache, kind);
            if (!outlier) break;
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(*outlier));
        }
    }
}

void GroupCharacterCache(const OnedBase& decoder, const CharacterCache& cache, ZVCharacterType kind, Blocks& blocks) {
    for (const ZVOnedCharResult& result : cache) {
        if (kind != ZVCharacterTypeAny && result.kind != kind) continue;
        const float reach = GroupingReach(decoder, kind, result.span.Width());
        const bool joined = std::ranges::any_of(blocks, [&](ZVCharacterBlock& block) {
            // SameCharacter must come first, as JoinBlock changes the block it accepts. The search
            // stops at the first success, so a match votes in one block only.
            return SameCharacter(decoder.params(), block, result) && JoinBlock(block, result, reach);
        });
        if (!joined) blocks.push_back(FoundBlock(result));
    }
    // On the middle row: the outer ones may run along the ends of the bars.
    for (ZVCharacterBlock& block : blocks) block.angle = decoder.ReadingAngle(block.Row(0.5f));
}

void MergeBlocks(const OnedBase& decoder, Blocks& blocks) {
    for (auto a = blocks.begin(); a != blocks.end(); ++a)
        for (auto b = a + 1; b != blocks.end(); ++b)
            if (MayMerge(decoder, *a, *b) && (BlocksOverlap(decoder, *a, *b) || BlocksNearby(decoder, *a, *b)))
                BlocksUnion(*a, *b);
    // Erasing has to wait until the loops are done, since it would invalidate both iterators.
    std::erase_if(blocks, [](const ZVCharacterBlock& block) { return !block.active; });
    for (ZVCharacterBlock& block : blocks) GetBestThreshold(block);
}

void CleanupBlocks(const OnedBase& decoder, Blocks& blocks, float minLength) {
    constexpr float kMinLoneStopEdges = 2;
    // Taken before anything is erased, so that the last block left by the removal is still judged
    // as one that had rivals.
    const bool lone = blocks.size() < 2;
    std::erase_if(blocks, [&](const ZVCharacterBlock& block) {
        if (!lone) return std::min(block.StartEdgeLength(), block.EndEdgeLength()) < minLength;
        return block.kind == ZVCharacterTypeStop && decoder.params().family != OnedFamily::kPostal &&
               block.StartEdgeLength() + block.EndEdgeLength() < kMinLoneStopEdges;
    });
}

// The new votes do not move the threshold or confidence of `whole` until GetBestThreshold runs on
// it again.
bool AbsorbIfCovered(const OnedBase& decoder, ZVCharacterBlock& whole, ZVCharacterBlock& block) {
    if (!MayMerge(decoder, whole, block) || !Covers(whole, block)) return false;
    Absorb(whole, block);
    return true;
}

bool ExtendBlock(ZVCharacterBlock& block, const ZVOnedCharResult& result) {
    const ZVPoint middle = result.span.Middle();
    if (!LiesWithin(block, middle)) {
        if (ZVPositiveDeviation(block.NarrowerWidth(), result.span.Width()) > kMaxWidthDeviation) return false;
        const float toFirst = Length(middle - block.first.Middle());
        const float toLast = Length(middle - block.last.Middle());
        // On a block of one row both distances are equal, and the side of the line on which the
        // match begins decides.
        const bool nearerFirst = toFirst == toLast ? IsOnFirstSide(block.first, result.span.start) : toFirst < toLast;
        (nearerFirst ? block.first : block.last) = result.span;
    }
    ++block.resultCount;
    AddThresholdQualityCharacters(block, MakeThresholdQuality(result));
    return true;
}

// Weighs each threshold by count times quality. Threshold 100 with count 2 and error sum 1 has
// quality 1.5 and weight 3; threshold 120 with count 1 and error 1 has weight 1. The mean is 420 /
// 4 = 105, so 100 wins, and confidence is the best quality, 1.5.
void GetBestThreshold(ZVCharacterBlock& block) {
    float totalWeight = 0;
    float weightedSum = 0;
    block.confidence = 0;
    for (const ThresholdQuality& vote : block.thresholdVotes) {
        const auto count = static_cast<float>(vote.count);
        const float quality = std::max(kWorstUsefulError - vote.errorSum / count, 0.f);
        totalWeight += count * quality;
        weightedSum += count * quality * static_cast<float>(vote.threshold);
        block.confidence = std::max(block.confidence, quality);
    }
    // With no useful vote the block counts as a single result, however many it had, and the voted
    // threshold nearest 0 is taken.
    if (totalWeight <= 0) block.resultCount = 1;
    const int target = totalWeight > 0 ? Truncate(weightedSum / totalWeight) : 0;
    const auto best = std::ranges::min_element(
        block.thresholdVotes, {}, [target](const ThresholdQuality& vote) { return std::abs(vote.threshold - target); });
    // A block without votes gets -1.
    block.bestThreshold = best == block.thresholdVotes.end() ? -1 : best->threshold;
}

}  // namespace NSZentrova::linear
