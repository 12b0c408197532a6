#include "linear/scan/symbol_finder.h"

#include <optional>
#include <utility>

#include "linear/scan/block_expansion.h"
#include "linear/scan/blocks.h"
#include "linear/scan/character_search.h"

namespace NSZentrova::linear {
namespace {

// Grows the start blocks to their full height, and drops those that then turn out to be parts of others or too short.
void GrowStarts(const OnedBase& decoder, BlockExpander& expander, CharacterCache& cache, Blocks& blocks,
                bool amongOthers = false) {
    // The rows of a stacked symbol and the short bars of a postal one are met mostly by the lines of the expansion.
    const bool keepSideFinds = decoder.params().family != OnedFamily::kLinear;
    const size_t cached = cache.size();
    for (auto block = blocks.begin(); block != blocks.end(); ++block) {
        if (decoder.context().deadline.Passed()) return;  // and the search ends with no symbol
        // Each scan line founds its own block on a narrow start, and the first of them grows over all the others.
        const auto covers = [&](ZVCharacterBlock& expanded) { return AbsorbIfCovered(decoder, expanded, *block); };
        if (decoder.params().family == OnedFamily::kPostal || std::none_of(blocks.begin(), block, covers))
            expander.ExpandBlock(*block, keepSideFinds ? &cache : nullptr);
    }
    std::erase_if(blocks, [](const ZVCharacterBlock& block) { return !block.active; });
    if (cache.size() > cached) GroupCharacterCache(decoder, cache, ZVCharacterTypeStart, blocks);

    MergeBlocks(decoder, blocks);
    CleanupBlocks(decoder, blocks, decoder.params().minStartHeight, amongOthers);
}

// Start blocks in groups of those that read alike, which alone may merge: each group grows as it would among all the
// others, and one that is never followed need not grow at all.
class StartGroups {
public:
    StartGroups(const OnedBase& decoder, Blocks starts) : decoder_(decoder), starts_(std::move(starts)) {
        for (size_t i = 0; i < starts_.size(); ++i) {
            const auto same =
                std::ranges::find_if(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(i),
                                     [&](const ZVCharacterBlock& other) { return ReadAlike(other, starts_[i]); });
            groupOf_.push_back(same == starts_.begin() + static_cast<std::ptrdiff_t>(i)
                                   ? groupCount_++
                                   : groupOf_[same - starts_.begin()]);
        }
        grown_.resize(groupCount_);
    }

    int count() const { return static_cast<int>(starts_.size()); }
    const ZVCharacterBlock& Ungrown(int start) const { return starts_[start]; }

    // Grows the group of the start, and returns its blocks that stay, each with the start it stands at.
    std::vector<std::pair<int, ZVCharacterBlock>> Grow(int start, BlockExpander& expander) {
        const int group = groupOf_[start];
        grown_[group] = true;
        Blocks blocks;
        for (int i = 0; i < count(); ++i) {
            if (groupOf_[i] != group) continue;
            // Merging keeps the links of the block that stays, which a start has none of: they carry its place.
            blocks.push_back(starts_[i]);
            blocks.back().previousBlockIndex = i;
        }
        CharacterCache noSideFinds;
        GrowStarts(decoder_, expander, noSideFinds, blocks, groupCount_ > 1);
        std::vector<std::pair<int, ZVCharacterBlock>> kept;
        for (ZVCharacterBlock& block : blocks)
            kept.emplace_back(std::exchange(block.previousBlockIndex, -1), std::move(block));
        return kept;
    }
    bool IsGrown(int start) const { return grown_[groupOf_[start]]; }

private:
    bool ReadAlike(const ZVCharacterBlock& a, const ZVCharacterBlock& b) const {
        return a.values == b.values && SameCharacter(decoder_.params(), a, b);
    }

    const OnedBase& decoder_;
    Blocks starts_;
    std::vector<int> groupOf_;
    int groupCount_ = 0;
    std::vector<bool> grown_;
};

// A block's sides, with the stop's reaching over the bar that follows it.
std::pair<CharacterSpan, CharacterSpan> Sides(const OnedParams& params, const ZVCharacterBlock& block, bool isLast) {
    CharacterSpan first = block.first;
    CharacterSpan last = block.last;
    if (isLast && params.finalBarInStops > 0)
        for (CharacterSpan* side : {&first, &last}) side->end += (side->end - side->start) * params.finalBarInStops;
    return {first, last};
}

// Along the first rows of the blocks, and back along their last rows.
std::vector<ZVPoint> Outline(const OnedParams& params, const SymbolCandidate& candidate) {
    const size_t count = candidate.positions.size();
    std::vector<ZVPoint> outline(4 * count);
    for (size_t i = 0; i < count; ++i) {
        const auto [first, last] = Sides(params, candidate.Block(i), i + 1 == count);
        outline[2 * i] = first.start;
        outline[2 * i + 1] = first.end;
        outline[4 * count - 2 - 2 * i] = last.end;
        outline[4 * count - 1 - 2 * i] = last.start;
    }
    return outline;
}

// Guards may be taller than the data, so a long symbol takes its top and bottom from the characters next to them.
ZVQuad Locate(const OnedParams& params, const SymbolCandidate& candidate) {
    constexpr size_t kMinBlocksOfLongSymbol = 7;
    const size_t count = candidate.positions.size();
    const ZVCharacterBlock& start = candidate.Block(0);
    const auto [stopFirst, stopLast] = Sides(params, candidate.Block(count - 1), true);
    const ZVQuad ends(start.first.start, stopFirst.end, stopLast.end, start.last.start);
    if (count < kMinBlocksOfLongSymbol) return ends;

    const ZVCharacterBlock& head = candidate.Block(1);
    const ZVCharacterBlock& tail = candidate.Block(count - 2);
    const auto topStart = ZVLineIntersection(head.first.start, tail.first.end, ends[0], ends[3]);
    const auto topEnd = ZVLineIntersection(head.first.start, tail.first.end, ends[1], ends[2]);
    const auto bottomEnd = ZVLineIntersection(head.last.start, tail.last.end, ends[1], ends[2]);
    const auto bottomStart = ZVLineIntersection(head.last.start, tail.last.end, ends[0], ends[3]);
    if (!topStart || !topEnd || !bottomEnd || !bottomStart) return ends;
    return {*topStart, *topEnd, *bottomEnd, *bottomStart};
}

// Where a symbol was read, and the edge at which the start it was read from ends.
struct ReadPlace {
    ZVQuad outline;
    ZVPoint startEnd;
    ZVPoint forward;  // square to that edge, in the reading direction, and a unit vector
    float startWidth;
    int direction;
};

// Adds the symbols that the chains decode to, with their places when `places` is given.
void BuildDetectionResults(const OnedBase& decoder, std::span<const ZVCharacterBlock> symbolBlocks,
                           std::vector<BlockChain> chains, std::vector<ZVOnedDetectorResult>& results,
                           std::vector<ReadPlace>* places = nullptr) {
    for (BlockChain& chain : chains) {
        SymbolCandidate candidate{.positions = std::move(chain), .symbolBlocks = symbolBlocks};
        const size_t count = candidate.positions.size();
        if (ZVPositiveDeviation(candidate.Block(0).StartEdgeLength(), candidate.Block(count - 1).StartEdgeLength()) >=
            decoder.params().maxEndHeightRatio)
            continue;
        for (size_t i = 0; i < count; ++i) candidate.values.push_back(candidate.Block(i).value);

        DecodedSymbol symbol = decoder.Decode(candidate);
        if (!symbol) continue;
        if (!symbol->location) symbol->location = Locate(decoder.params(), candidate);
        if (symbol->blockCorners.empty()) symbol->blockCorners = Outline(decoder.params(), candidate);
        if (places != nullptr) {
            const ZVCharacterBlock& start = candidate.Block(0);
            ZVPoint forward = Normalized(Perpendicular(start.last.end - start.first.end));
            if (Dot(forward, start.first.end - start.first.start) < 0) forward = -forward;
            places->push_back({.outline = *symbol->location,
                               .startEnd = start.first.end,
                               .forward = forward,
                               .startWidth = start.NarrowerWidth(),
                               .direction = start.direction});
        }
        results.push_back(std::move(*symbol));
    }
}

// A start inside a symbol already read is its end when it reads the other way, and one of its characters when it lies
// beyond the symbol's start: followed, it could read no more than the symbol. Another start beside the symbol's own may
// read further, as into an add-on that only part of the bars shows, and the edge of a short start may lean: the margin
// is a start's width.
bool IsInsideRead(const ZVCharacterBlock& start, std::span<const ReadPlace> places) {
    const ZVPoint middle = start.Row(0.5f).Middle();
    return std::ranges::any_of(places, [&](const ReadPlace& place) {
        return ZVPointInQuad(middle, place.outline) &&
               (start.direction != place.direction || Dot(middle - place.startEnd, place.forward) > place.startWidth);
    });
}

}  // namespace

std::vector<ZVOnedDetectorResult> FindSymbols(const OnedBase& decoder, CharacterCache starts,
                                              std::span<ScanLine> lines) {
    Blocks startBlocks;
    GroupCharacterCache(decoder, starts, ZVCharacterTypeStart, startBlocks);
    MergeBlocks(decoder, startBlocks);

    std::vector<ZVOnedDetectorResult> symbols;
    BlockExpander expander(decoder);
    CharacterSearch search(decoder, lines, expander);
    std::vector<ReadPlace> places;
    const auto follow = [&](ZVCharacterBlock start) {
        if (IsInsideRead(start, places)) return;
        // Following a start adds to the blocks, which may move them: they are looked at only after it.
        std::vector<BlockChain> chains = search.SearchCharacters(std::move(start));
        BuildDetectionResults(decoder, search.blocks(), std::move(chains), symbols, &places);
    };
    // A search that the deadline cuts short gives no symbol.
    const auto isLate = [&decoder] { return decoder.context().deadline.Passed(); };
    if (decoder.params().family != OnedFamily::kLinear) {
        GrowStarts(decoder, expander, starts, startBlocks);
        if (isLate()) return {};
        BuildDetectionResults(decoder, startBlocks, decoder.ConnectBlocks(startBlocks), symbols);
        for (ZVCharacterBlock& start : startBlocks) {
            if (isLate()) return {};
            follow(std::move(start));
        }
        return symbols;
    }

    // A group grows when the first of its starts that is not inside a symbol already read comes to be followed. Its
    // blocks that stand at starts passed already are followed then, the others in their turn.
    StartGroups groups(decoder, std::move(startBlocks));
    std::vector<std::optional<ZVCharacterBlock>> grown(groups.count());
    for (int start = 0; start < groups.count(); ++start) {
        if (isLate()) return {};
        if (!groups.IsGrown(start) && !IsInsideRead(groups.Ungrown(start), places))
            for (auto& [at, block] : groups.Grow(start, expander)) {
                if (at < start)
                    follow(std::move(block));
                else
                    grown[at] = std::move(block);
            }
        if (grown[start]) follow(*std::move(grown[start]));
    }
    if (isLate()) return {};  // the last group may have grown only in part
    return symbols;
}

}  // namespace NSZentrova::linear
