#include "linear/scan/character_search.h"

#include <algorithm>
#include <cmath>

namespace NSZentrova::linear {
namespace {

constexpr float kWidthTolerance = 1.7f;  // between one character and the next
constexpr int kMinBlockResults = 2;
constexpr float kMinBlockHeight = 5;
// The longest Code 128 has 63 characters with its start, check and stop, and Code 93 of long text has more; the
// steps below bound the work.
constexpr int kMaxScanlinePosition = 127;
// A tree branches wherever a character is doubtful, so a striped texture would otherwise be followed for ever.
constexpr int kMaxStepsPerStart = 256;
constexpr int kMaxSteps = 1024;
constexpr int kMaxOwnLineEdges = 20;

bool EndsSymbol(ZVCharacterType kind) { return kind == ZVCharacterTypeStop || kind == ZVCharacterTypeUpcEEnd; }
bool PrecedesAddOnDigit(ZVCharacterType kind) {
    return kind == ZVCharacterTypeAddOnStart || kind == ZVCharacterTypeAddOnSeparator;
}

// The width of a data character, estimated from the runs of a block.
float CharacterWidth(const OnedParams& params, const ZVCharacterBlock& block) {
    return block.first.Width() * (block.position == 0 ? params.RunsRatio(params.startElements) : 1);
}

// How many lines to read across a block, at `perWidth` lines for each character width of its height.
int RowCount(const ZVCharacterBlock& block, float characterWidth, float perWidth) {
    constexpr int kMinRows = 3;
    constexpr int kMaxRows = 20;
    return std::clamp(Truncate(perWidth * block.EndEdgeLength() / characterWidth), kMinRows, kMaxRows);
}

CharacterSpan RowOf(const ZVCharacterBlock& block, int row, int rows) {
    return block.Row(static_cast<float>(row) / static_cast<float>(rows));
}

struct LineRange {
    int first;
    int last;
};

// The lines that cross the block's end edge or, where it lies between two, the nearest one.
LineRange CrossingLines(std::span<const ScanLine> lines, const ZVCharacterBlock& block) {
    std::optional<LineRange> crossing;
    int nearest = 0;
    float nearestDistance = kNoAgreement;
    for (int i = 0; i < std::ssize(lines); ++i) {
        const ZVPoint normal = Perpendicular(lines[i].sampleStep());
        const float first = Dot(block.first.end - lines[i].startPoint(), normal);
        const float last = Dot(block.last.end - lines[i].startPoint(), normal);
        if (first * last <= 0) crossing = {crossing ? crossing->first : i, i};
        if (std::abs(first + last) < nearestDistance) {
            nearestDistance = std::abs(first + last);
            nearest = i;
        }
    }
    return crossing.value_or(LineRange{nearest, nearest});
}

// Of the runs `first` to `last` from the cursor that have the colour, the one that begins nearest to `point`, between
// `minDistance` and `maxDistance` pixels from it.
std::optional<RunCursor> NearestRun(RunCursor runs, int first, int last, bool dark, ZVPoint point, float maxDistance,
                                    float minDistance = -1) {
    std::optional<RunCursor> nearest;
    for (int run = first; run <= last; ++run) {
        if (!runs.Has(run - 1) || !runs.Has(run) || (runs + run).IsDark() != dark) continue;
        const float distance = ZVDistanceBetweenTwoPoints(runs.Edge(run), point);
        if (distance <= minDistance || distance > maxDistance) continue;
        maxDistance = distance;
        nearest = runs + run;
    }
    return nearest;
}

// Where bars are bent, a block's straight end edge can miss the real one by whole runs, and runs that are out of step
// often make a valid character. Whether the runs before them read as the block's character tells; none when they do not
// read at all.
std::optional<bool> IsInStep(const OnedBase& decoder, const ZVCharacterBlock& block, RunCursor runs) {
    if (decoder.params().family != OnedFamily::kLinear || block.kind != ZVCharacterTypeData) return std::nullopt;
    const RunCursor before = runs - block.elementCount - decoder.params().gapElements;
    const Match character = before.Has(-1) ? decoder.CheckCharacter(before, {.position = 1}) : std::nullopt;
    if (!character) return std::nullopt;
    return character->values.Contains(block.value);
}

// Whether `successor` begins beyond `block` as seen from the block before that; a chain must not turn back.
bool Advances(const ZVCharacterBlock& previous, const ZVCharacterBlock& block, const ZVCharacterBlock& successor,
              ZVPoint lineDirection) {
    const ZVPoint origin = ZVMiddlePoint(previous.first.start, previous.last.end);
    const auto startOf = [&](const ZVCharacterBlock& of) {
        return ZVLineIntersection(origin, origin + Normalized(lineDirection) * 1000, of.first.start, of.last.start);
    };
    const auto blockStart = startOf(block);
    const auto successorStart = startOf(successor);
    return !blockStart || !successorStart || Length(*successorStart - origin) > Length(*successorStart - *blockStart);
}

// Of the blocks of one kind only the most confident stay.
void PruneRivals(Blocks& blocks) {
    for (ZVCharacterBlock& block : blocks)
        block.active = std::ranges::none_of(blocks, [&](const ZVCharacterBlock& rival) {
            return rival.kind == block.kind && rival.confidence > block.confidence;
        });
    std::erase_if(blocks, [](const ZVCharacterBlock& block) { return !block.active; });
}

bool MayEndSymbol(ZVCharacterType kind) { return EndsSymbol(kind) || kind == ZVCharacterTypeStartOrStop; }

// Each path from a start on which an end was passed becomes a candidate where it may end: at an end, at a leaf, or
// where an add-on after the end is complete.
void PutNextblock(std::span<const ZVCharacterBlock> blocks, int index, bool addOnAfterStop, BlockChain& path,
                  std::vector<BlockChain>& chains) {
    constexpr int kMaxPathBlocks = 1500;
    constexpr int kTwoDigitAddOn = 3;  // characters after the add-on's guard, with the separator
    constexpr int kFiveDigitAddOn = 9;
    constexpr int kFewestBeforeAddOn = 6;
    const int depth = static_cast<int>(path.size());
    if (depth >= kMaxPathBlocks) return;
    const ZVCharacterBlock& block = blocks[index];

    // The end and the add-on's guard nearest the start count.
    bool endSeen = false;
    int endAt = 0;
    int addOnAt = -1;
    for (const ZVCharacterBlock* link = &block; link != nullptr && link->position > 0;
         link = link->previousBlockIndex < 0 ? nullptr : &blocks[link->previousBlockIndex]) {
        if (link->kind == ZVCharacterTypeAddOnStart) addOnAt = link->position;
        if (MayEndSymbol(link->kind)) {
            endSeen = true;
            endAt = link->position;
            if (!addOnAfterStop) break;
        }
    }
    const bool addOnRightAfterEnd = addOnAt - endAt == 1 && block.quietZoneScore > 0 &&
                                    (depth == addOnAt + kTwoDigitAddOn || depth == addOnAt + kFiveDigitAddOn);
    // Five digits after a guard that follows at least a short symbol, wherever the end before it was seen.
    const bool longAddOn = addOnAt >= kFewestBeforeAddOn && depth == addOnAt + kFiveDigitAddOn;
    const bool addOnComplete = addOnAfterStop && (addOnRightAfterEnd || longAddOn);

    path.push_back({index});
    if (endSeen && block.quietZoneScore > 0 && (block.nextBlocks.empty() || MayEndSymbol(block.kind) || addOnComplete))
        chains.push_back(path);
    // Also past a complete add-on: the first two digits of a five-digit one make a two-digit add-on too.
    for (const int next : block.nextBlocks) PutNextblock(blocks, next, addOnAfterStop, path, chains);
    path.pop_back();
}

}  // namespace

std::vector<BlockChain> CharacterSearch::SearchCharacters(ZVCharacterBlock startBlock) {
    constexpr DecodingSpeed kBothSearches = 3;
    if (decoder_.params().family == OnedFamily::kDatabar) return {};
    const int start = static_cast<int>(symbolBlocks_.size());
    symbolBlocks_.push_back(std::move(startBlock));
    const Config& config = decoder_.context().config;
    // A postal block is only as high as the band of the trackers, which few of the pass's lines may cross.
    const bool both = config.decodingSpeed >= kBothSearches || decoder_.params().family == OnedFamily::kPostal;
    if (both || !config.enableMisshaped1D) Follow(start, &CharacterSearch::CheckNextCharacterOnScanlines);
    if (both || config.enableMisshaped1D) Follow(start, &CharacterSearch::CheckNextCharacter);
    std::vector<BlockChain> chains;
    BlockChain path;
    PutNextblock(symbolBlocks_, start, decoder_.params().addOnAfterStop, path, chains);
    return chains;
}

void CharacterSearch::Follow(int startIndex, Step findSuccessors) {
    const int limit = std::min(stepsTaken_ + kMaxStepsPerStart, kMaxSteps);
    for (std::vector<int> pending{startIndex}; !pending.empty() && stepsTaken_ < limit; ++stepsTaken_) {
        const int index = pending.back();
        pending.pop_back();
        if (EndsSymbol(symbolBlocks_[index].kind) && !decoder_.params().addOnAfterStop) continue;

        characterCache_.clear();
        found_.clear();
        (this->*findSuccessors)(symbolBlocks_[index]);
        PruneRivals(found_);
        for (ZVCharacterBlock& successor : found_) {
            successor.previousBlockIndex = index;
            pending.push_back(static_cast<int>(symbolBlocks_.size()));
            symbolBlocks_[index].nextBlocks.push_back(pending.back());
            symbolBlocks_.push_back(std::move(successor));
        }
    }
}

void CharacterSearch::CheckNextCharacterOnScanlines(const ZVCharacterBlock& block) {
    if (block.position > kMaxScanlinePosition || lines_.empty()) return;
    const ScanContext& context = decoder_.context();
    const Expectation next = ExpectedAfter(block);

    // Lines beyond the block let a chain drift across them. Those near its ends matter most, so only the middle thins.
    const LineRange crossing = CrossingLines(lines_, block);
    const int crossed = crossing.last - crossing.first;
    const int margin = context.tight ? 0 : std::max(crossed / 5, 2);
    const int stride = std::max(crossed / RowCount(block, CharacterWidth(decoder_.params(), block), 4), 1);
    const int first = crossing.first - margin;
    const int last = crossing.last + margin;
    valuesInStep_.clear();
    for (int i = std::max(first, 0);
         i <= last && i<std::ssize(lines_); i += std::min(i - first, last - i)> 2 * margin ? stride : 1)
        ReadPassLine(block, next, lines_[i]);

    if (!valuesInStep_.empty())
        std::erase_if(characterCache_, [this](const ZVOnedCharResult& result) {
            return std::ranges::find(valuesInStep_, result.value) == valuesInStep_.end();
        });
    RemoveOutliers(characterCache_);
    GroupMatches(block, !context.singleLine);
    if (block.position == 0 && decoder_.params().charsAfterStart > 0)
        std::erase_if(found_, [&](const ZVCharacterBlock& b) { return b.value != block.neighbourValue; });
    ExpandFound();
    if (block.position >= 3)
        std::erase_if(found_, [&](const ZVCharacterBlock& successor) {
            return !Advances(*Previous(block), block, successor, lines_.front().sampleStep());
        });
}

void CharacterSearch::ReadPassLine(const ZVCharacterBlock& block, const Expectation& next, ScanLine& passLine) {
    constexpr float kMaxOffset = 3;  // pixels between the end of one character and the start of the next
    const auto end = ZVLineIntersection(block.first.end, block.last.end, passLine.startPoint(), passLine.endPoint());
    if (!end) return;
    ScanLine& line = LineAhead(block, next, passLine, *end);
    const float width = block.first.Width();
    for (const int k : {-1, 0, 1}) {
        const int threshold = block.bestThreshold + k * decoder_.params().lineThresholdStep;
        // A threshold the line refuses leaves it with the runs it last had, which are read again.
        line.GetElementsByThreshold(static_cast<float>(threshold), 0, decoder_.context().dilation);
        if (line.elements().count() == 0) continue;
        const int boundary = line.elements().ClosestRun(*end);
        if (boundary < 1) continue;

        const RunCursor atEnd(line.elements(), block.direction > 0 ? boundary : boundary - 1, block.direction);
        const auto runs = next.kind == ZVCharacterTypeAddOnStart
                              ? NearestRun(atEnd, -1, 2, next.dark, *end, kNoAgreement,
                                           2 * width / static_cast<float>(block.elementCount))
                              : NearestRun(atEnd, -1, 1, next.dark, *end, kMaxOffset);
        if (!runs) continue;
        const std::optional<bool> inStep = IsInStep(decoder_, block, *runs);
        if (inStep == false) continue;
        const size_t cached = characterCache_.size();
        MatchAfter(block, next, *runs, width, &block);
        for (size_t i = cached; inStep && i < characterCache_.size(); ++i)
            valuesInStep_.push_back(characterCache_[i].value);
    }
}

// An add-on is read on the pass's lines, but the lowest speed samples them a pixel apart, which is too coarse for the
// thin bars of modules under two pixels: the symbol would read without the add-on that it has. So beyond a symbol's
// end, the part of each line ahead of the block is sampled again as finely as the other speeds sample. Only symbols
// read to their end get this far, and each character of an add-on costs a few short lines.
ScanLine& CharacterSearch::LineAhead(const ZVCharacterBlock& block, const Expectation& next, ScanLine& passLine,
                                     ZVPoint end) {
    constexpr float kAddOnStep = 0.5f;  // pixels
    const ScanContext& context = decoder_.context();
    if (!next.kind || context.step <= kAddOnStep || context.dilation > 0) return passLine;
    const ZVPoint back = Normalized(passLine.sampleStep()) * block.first.Width();
    const bool forward = block.direction > 0;
    const ZVPoint from = forward ? end - back : passLine.startPoint();
    const ZVPoint to = forward ? passLine.endPoint() : end + back;
    return context.Sample(finerLine_, from, to, context.sharpen, kAddOnStep) ? finerLine_ : passLine;
}

void CharacterSearch::CheckNextCharacter(const ZVCharacterBlock& block) {
    constexpr float kMinPixelsPerRun = 2;
    const OnedParams& params = decoder_.params();
    if (block.position >= 3 && std::max(block.NarrowerWidth(), Previous(block)->NarrowerWidth()) <
                                   kMinPixelsPerRun * static_cast<float>(params.charElements))
        return;

    const Expectation next = ExpectedAfter(block);
    const int rows = RowCount(block, CharacterWidth(params, block), 2);
    for (int row = 0; row < rows; ++row) ReadOwnLine(block, next, RowOf(block, row, rows));
    GroupMatches(block, true);
    ExpandFound();
    for (ZVCharacterBlock& successor : found_)
        successor.bestThreshold = (block.bestThreshold + successor.bestThreshold) / 2;
    if (found_.empty() && params.separateStop && block.kind == ZVCharacterTypeData) CheckNextStop(block);
}

void CharacterSearch::ReadOwnLine(const ZVCharacterBlock& block, const Expectation& next, const CharacterSpan& row) {
    constexpr float kBackOff = 1.5f;  // pixels: the line begins inside the block, so that it has the edge
    constexpr float kMaxOffset = 5;
    constexpr float kShortReach = 2;  // character widths
    constexpr float kStopReach = 3.5f;
    constexpr float kAddOnReach = 12;
    constexpr float kUpcEGapShare = 0.7f;  // its end guard is twice as wide as the others

    float lead = -kBackOff;
    float reach = CharacterWidth(decoder_.params(), block);
    if (block.kind == ZVCharacterTypeAddOnSeparator) reach *= 3.5f;  // two modules, and a digit has seven
    if (block.kind == ZVCharacterTypeAddOnStart) reach *= 2;
    if (next.kind == ZVCharacterTypeAddOnStart) {
        lead =
            decoder_.params().addOnGapChars * row.Width() * (block.kind == ZVCharacterTypeUpcEEnd ? kUpcEGapShare : 1);
        reach *= kAddOnReach;
    } else {
        const bool mayStop = decoder_.IsStopExpectedAtPosition(block.position + 1) || block.quietZoneScore > 0;
        reach *= block.position == 0 || mayStop ? kStopReach : kShortReach;
    }

    const ScanContext& context = decoder_.context();
    context.Sample(ownLine_, row.end + Normalized(row.end - row.start) * lead,
                   row.end + Direction(block.angle) * reach);
    // The last bars of a postal symbol may be a single one, with the quiet zone after it.
    constexpr int kFewestPostalRuns = 3;
    const OnedParams& params = decoder_.params();
    const int fewestRuns = params.family == OnedFamily::kPostal ? kFewestPostalRuns : params.startRunsNeeded;
    if (ownLine_.GetElementsByThreshold(static_cast<float>(block.bestThreshold), kMaxOwnLineEdges, context.dilation) <
        fewestRuns)
        return;
    const RunCursor lineStart(ownLine_.elements(), 0, 1);
    const auto runs = next.kind ? NearestRun(lineStart, 1, 2, next.dark, row.end, kNoAgreement)
                                : NearestRun(lineStart, 1, 3, next.dark, row.end, kMaxOffset);
    if (runs) MatchAfter(block, next, *runs, row.Width(), nullptr);
}

// Looks for the stop once more, on lines that begin further inside the block, so that the block's last run may end
// anywhere on them. The stop's first run keeps the colour of the chain's: one of the other colour is a stop of the
// symbol's negative, and the black beyond a strip's picture would be its quiet zone.
void CharacterSearch::CheckNextStop(const ZVCharacterBlock& block) {
    constexpr float kBackOff = 0.05f;  // character widths
    constexpr float kReach = 1.5f;
    const ScanContext& context = decoder_.context();
    const float width = block.first.Width();
    const int rows = RowCount(block, width, 2);
    const bool dark = ExpectedAfter(block).dark;
    characterCache_.clear();
    for (int i = 0; i < rows; ++i) {
        const CharacterSpan row = RowOf(block, i, rows);
        const ZVPoint from = Lerp(row.end, row.start, kBackOff);
        context.Sample(ownLine_, from, from + Direction(block.angle) * (kReach * width));
        const int count = ownLine_.GetElementsByThreshold(static_cast<float>(block.bestThreshold), kMaxOwnLineEdges,
                                                          context.dilation);
        for (int run = 1; run <= 2 && run < count; ++run) {
            const RunCursor runs(ownLine_.elements(), run, 1);
            if (runs.IsDark() == dark) Cache(decoder_.CheckStop(runs, {.position = block.position + 1}));
        }
    }
    GroupCharacterCache(decoder_, characterCache_, ZVCharacterTypeStop, found_);
    MergeBlocks(decoder_, found_);
    ExpandFound();
}

void CharacterSearch::MatchAfter(const ZVCharacterBlock& block, const Expectation& next, RunCursor runs,
                                 float blockWidth, const ZVCharacterBlock* previous) {
    const OnedParams& params = decoder_.params();
    MatchQuery query{.position = block.position + 1,
                     .kind = next.kind.value_or(ZVCharacterTypeData),
                     .expectedWidth = blockWidth / decoder_.context().step,
                     .widthTolerance = kWidthTolerance,
                     .previous = previous};
    if (block.position == 0) query.expectedWidth *= params.CharWidthInStarts();

    if (!next.kind && params.addOnAfterStop) {
        for (const ZVCharacterType kind :
             {ZVCharacterTypeUpcEEnd, ZVCharacterTypeCentreGuard, ZVCharacterTypeStop, ZVCharacterTypeData}) {
            query.kind = kind;
            Cache(decoder_.CheckCharacter(runs, query));
        }
    } else if (!Cache(decoder_.CheckCharacter(runs, query)) && params.separateStop) {
        Cache(decoder_.CheckStop(runs, query));
    }
}

bool CharacterSearch::Cache(const Match& match) {
    if (match) decoder_.AddResultToCache(*match, characterCache_);
    return match.has_value();
}

CharacterSearch::Expectation CharacterSearch::ExpectedAfter(const ZVCharacterBlock& block) const {
    const bool dark = block.firstIsDark == ((block.elementCount + decoder_.params().gapElements) % 2 == 0);
    const ZVCharacterBlock* previous = Previous(block);
    if (EndsSymbol(block.kind)) return {!dark, ZVCharacterTypeAddOnStart};
    if (PrecedesAddOnDigit(block.kind)) return {dark, ZVCharacterTypeData};
    if (previous != nullptr && PrecedesAddOnDigit(previous->kind)) return {dark, ZVCharacterTypeAddOnSeparator};
    return {dark, std::nullopt};
}

void CharacterSearch::GroupMatches(const ZVCharacterBlock& block, bool cleanUp) {
    GroupCharacterCache(decoder_, characterCache_, ZVCharacterTypeAny, found_);
    MergeBlocks(decoder_, found_);
    if (cleanUp) CleanupBlocks(decoder_, found_, kMinBlockHeight);
    if (decoder_.params().useShouldCancel)
        std::erase_if(found_, [&](const ZVCharacterBlock& successor) { return IsDeadEnd(block, successor); });
}

void CharacterSearch::ExpandFound() {
    for (ZVCharacterBlock& block : found_) expander_.ExpandBlock(block);
    std::erase_if(found_, [](const ZVCharacterBlock& block) { return block.resultCount < kMinBlockResults; });
}

bool CharacterSearch::IsDeadEnd(const ZVCharacterBlock& block, const ZVCharacterBlock& successor) {
    chainValues_ = {successor.value};
    for (const ZVCharacterBlock* link = &block; link != nullptr; link = Previous(*link))
        chainValues_.push_back(link->value);
    std::ranges::reverse(chainValues_);
    return decoder_.ShouldCancel(chainValues_);
}

const ZVCharacterBlock* CharacterSearch::Previous(const ZVCharacterBlock& block) const {
    return block.previousBlockIndex < 0 ? nullptr : &symbolBlocks_[block.previousBlockIndex];
}

}  // namespace NSZentrova::linear
