#include "linear/scan/block_expansion.h"

#include <algorithm>
#include <optional>

#include "linear/scan/blocks.h"

namespace NSZentrova::linear {
namespace {

constexpr float kMinSpacing = 2;  // pixels between new lines
constexpr int kMaxMisses = 3;     // lines in a row that end a side
constexpr float kMaxWalk = 1000;
constexpr float kMaxSingleLineWalk = 20;
constexpr float kMinSteeringEdge = 5;    // shorter edges say too little about the direction of the bars
constexpr float kMaxStartOffset = 2;     // pixels between where a match begins and where it was expected to
constexpr int kBlockThresholdCount = 2;  // on each side of the best one, for all blocks but starts

bool IsSymbolStart(const ZVCharacterBlock& block) { return block.position == 0; }

struct Spacings {
    float first = kMinSpacing;
    float smallest = kMinSpacing;
};

Spacings LineSpacings(const OnedBase& decoder, const ZVCharacterBlock& block) {
    if (decoder.context().tight) return {};
    const float halfWidth = std::max(block.first.Width() / 2, kMinSpacing);
    if (decoder.params().family != OnedFamily::kPostal || block.value <= 0) return {.first = halfWidth};
    // Only the band of the trackers crosses every bar, and it is about two runs high: a run apart, then half a run.
    constexpr float kMinPostalSpacing = 1;
    const float halfRun = std::max(block.NarrowerWidth() / 2 / static_cast<float>(block.value), kMinPostalSpacing);
    return {2 * halfRun, halfRun};
}

bool KindsFit(ZVCharacterType a, ZVCharacterType b) {
    const auto isGuard = [](ZVCharacterType kind) { return kind <= ZVCharacterTypeStartOrStop; };
    return a == b || (isGuard(a) && isGuard(b) && std::max(a, b) == ZVCharacterTypeStartOrStop);
}

bool HasSameNeighbours(const OnedParams& params, const ZVCharacterBlock& block, const ZVOnedCharResult& result) {
    if (result.kind != ZVCharacterTypeStart) return true;
    return (params.charsAfterStart == 0 || result.neighbourValue == block.neighbourValue) &&
           (!params.matchSecondNeighbour || result.secondNeighbourValue == block.secondNeighbourValue);
}

bool ExpandBlockWithNewResult(ZVCharacterBlock& block, const ZVOnedCharResult& result) {
    constexpr float kMinGuidingEdge = 10;
    constexpr float kMaxEdgeOffset = 1.5f;
    if (!KindsFit(block.kind, result.kind)) return false;
    if (block.StartEdgeLength() > kMinGuidingEdge &&
        std::max(ZVPointDistanceFromLine(result.span.start, block.first.start, block.last.start),
                 ZVPointDistanceFromLine(result.span.end, block.first.end, block.last.end)) > kMaxEdgeOffset)
        return false;
    return ExtendBlock(block, result);
}

}  // namespace

void BlockExpander::ExpandBlock(ZVCharacterBlock& block, CharacterCache* sideFinds) {
    constexpr float kMinWidth = 0.0001f;
    if (block.NarrowerWidth() > kMinWidth) {
        const Spacings spacings = LineSpacings(decoder_, block);
        for (float spacing = spacings.first; spacing >= spacings.smallest; spacing /= 2) {
            const float margin = Margin(block);
            ExpandSide(block, block.first, -spacing, margin, sideFinds);
            ExpandSide(block, block.last, spacing, margin, sideFinds);
        }
    }
    GetBestThreshold(block);
}

// Pixels by which a new line overshoots at each end.
float BlockExpander::Margin(const ZVCharacterBlock& block) const {
    constexpr float kCharacterMargin = 3;
    constexpr float kQuietZoneSlack = 1.5f;
    if (!IsSymbolStart(block)) return kCharacterMargin;
    const OnedParams& params = decoder_.params();
    const float meanRun = (block.first.Width() + block.last.Width()) / 2 / static_cast<float>(params.startElements);
    // A start may have runs of its pattern before the character that it stands for.
    const float before = Length(block.first.start - block.first.outerStart);
    if (params.family != OnedFamily::kDatabar) return before + kQuietZoneSlack * meanRun * params.quietZone;
    return std::max(before, Length(block.last.end - block.last.outerEnd)) +
           kQuietZoneSlack * meanRun * (params.quietZone + 1);
}

// Pixels from the start of the character to where a new line ends: a start needs its followers, a stop its quiet zone.
float BlockExpander::Reach(const ZVCharacterBlock& block, const CharacterSpan& side) const {
    constexpr float kCharacterWidths = 1.5f;
    constexpr float kStopWidths = 3.5f;
    constexpr float kPostalStartWidths = 6;
    constexpr float kBeyondFollowers = 0.75f;
    const float width = side.Width();
    if (!IsSymbolStart(block)) return width * (block.kind == ZVCharacterTypeStop ? kStopWidths : kCharacterWidths);
    const OnedParams& params = decoder_.params();
    const float characterWidth = width * params.RunsRatio(params.startElements);
    if (params.family == OnedFamily::kDatabar) return characterWidth;
    if (params.family == OnedFamily::kPostal) return characterWidth * kPostalStartWidths;
    // Measured, because ink spread makes a short start a poor yardstick.
    return Length(side.outerEnd - side.start) + characterWidth * kBeyondFollowers;
}

// A positive spacing walks from the block's first side towards its last, and beyond.
void BlockExpander::ExpandSide(ZVCharacterBlock& block, CharacterSpan side, float spacing, float margin,
                               CharacterCache* sideFinds) {
    const ZVPoint reading = Normalized(side.end - side.start);
    const bool steered = std::min(block.StartEdgeLength(), block.EndEdgeLength()) >= kMinSteeringEdge;
    const ZVPoint startEdge = steered ? Normalized(block.last.start - block.first.start) : Perpendicular(reading);
    const ZVPoint endEdge = steered ? Normalized(block.last.end - block.first.end) : startEdge;
    const ZVPoint from = side.start + Perpendicular(startEdge) * margin;
    const ZVPoint to = side.start + reading * (Reach(block, side) + margin);

    const float maxWalk = decoder_.context().singleLine ? kMaxSingleLineWalk : kMaxWalk;
    int misses = 0;
    for (float walked = spacing; misses < kMaxMisses && std::abs(walked) <= maxWalk; walked += spacing) {
        const bool hit = decoder_.context().Sample(line_, from + startEdge * walked, to + endEdge * walked) &&
                         ReadLine(block, side.start + startEdge * walked, sideFinds);
        misses = hit ? 0 : misses + 1;
    }
}

bool BlockExpander::ReadLine(ZVCharacterBlock& block, ZVPoint expectedStart, CharacterCache* sideFinds) {
    const OnedParams& params = decoder_.params();
    const int thresholds = 1 + 2 * (block.kind == ZVCharacterTypeStart ? params.thresholdCount : kBlockThresholdCount);
    // Where only a match in place counts, a line beyond the bars has no run there at most thresholds, which its samples
    // tell more cheaply than its runs.
    const bool onlyInPlace = sideFinds == nullptr && params.family != OnedFamily::kDatabar;
    const std::optional<EdgeWindow> starts =
        onlyInPlace ? std::optional<EdgeWindow>(std::in_place, line_, expectedStart, kMaxStartOffset,
                                                decoder_.context().dilation)
                    : std::nullopt;
    float bestError = kNoAgreement;
    for (int k = 0; k < thresholds; ++k) {
        const auto threshold = static_cast<float>(ThresholdAround(block.bestThreshold, params.thresholdStep, k));
        if (starts && !starts->MayBeginRun(threshold, block.firstIsDark)) continue;
        const int count = line_.GetElementsByThreshold(threshold, 0, decoder_.context().dilation);
        if (count <= block.elementCount) continue;

        Match best;
        const auto [firstRun, lastRun] = CandidateRuns(block);
        for (int run = std::max(firstRun, 1); run <= std::min(lastRun, count - 1); ++run) {
            const RunCursor runs(line_.elements(), run, 1);
            const bool inPlace = params.family == OnedFamily::kDatabar ||
                                 (runs.IsDark() == block.firstIsDark &&
                                  ZVDistanceBetweenTwoPoints(runs.Edge(0), expectedStart) <= kMaxStartOffset);
            if (!inPlace && sideFinds == nullptr) continue;
            const Match match = MatchAgain(block, runs);
            if (!match) continue;
            if (sideFinds != nullptr) decoder_.AddResultToCache(*match, *sideFinds);
            if (!inPlace || match->error >= bestError || !match->values.Contains(block.value) ||
                !HasSameNeighbours(params, block, *match))
                continue;
            best = match;
            bestError = match->error;
        }
        if (best && ExpandBlockWithNewResult(block, *best)) return true;
    }
    return false;
}

// The first and last run at which the character may begin on the current line.
std::pair<int, int> BlockExpander::CandidateRuns(const ZVCharacterBlock& block) const {
    constexpr float kNoRunsBefore = 0.5f;  // pixels
    if (decoder_.params().family != OnedFamily::kDatabar) {
        // The runs of a start's pattern before the character that it stands for come first on the line.
        const bool runsBefore = Length(block.first.start - block.first.outerStart) > kNoRunsBefore;
        return {1, decoder_.params().family == OnedFamily::kPostal ? 2 : 3 + (runsBefore ? 3 : 0)};
    }
    const int closest = line_.ZVGetClosestElementIndexFromLine(block.first.start, block.last.start);
    return {closest - 1, closest + 1};
}

Match BlockExpander::MatchAgain(const ZVCharacterBlock& block, RunCursor runs) const {
    const OnedParams& params = decoder_.params();
    const MatchQuery query{
        .position = block.position, .kind = block.kind, .assumeQuietZone = params.family == OnedFamily::kLinear};
    if (IsSymbolStart(block)) return decoder_.CheckStart(runs, query);
    if (block.kind == ZVCharacterTypeStop && (params.separateStop || params.stopElements != params.charElements))
        return decoder_.CheckStop(runs, query);
    return decoder_.CheckCharacter(runs, query);
}

}  // namespace NSZentrova::linear
