#include "linear/scan/symbol_finder.h"

#include "linear/scan/block_expansion.h"
#include "linear/scan/blocks.h"
#include "linear/scan/character_search.h"

namespace NSZentrova::linear {
namespace {

// Grows the start blocks to their full height, and drops those that then turn out to be parts of others or too short.
void GrowStarts(const OnedBase& decoder, BlockExpander& expander, CharacterCache& cache, Blocks& blocks) {
    // The rows of a stacked symbol and the short bars of a postal one are met mostly by the lines of the expansion.
    const bool keepSideFinds = decoder.params().family != OnedFamily::kLinear;
    const size_t cached = cache.size();
    for (auto block = blocks.begin(); block != blocks.end(); ++block) {
        // Each scan line founds its own block on a narrow start, and the first of them grows over all the others.
        const auto covers = [&](ZVCharacterBlock& expanded) { return AbsorbIfCovered(decoder, expanded, *block); };
        if (decoder.params().family == OnedFamily::kPostal || std::none_of(blocks.begin(), block, covers))
            expander.ExpandBlock(*block, keepSideFinds ? &cache : nullptr);
    }
    std::erase_if(blocks, [](const ZVCharacterBlock& block) { return !block.active; });
    if (cache.size() > cached) GroupCharacterCache(decoder, cache, ZVCharacterTypeStart, blocks);

    MergeBlocks(decoder, blocks);
    CleanupBlocks(decoder, blocks, decoder.params().minStartHeight);
}

// Along the first rows of the blocks, and back along their last rows.
std::vector<ZVPoint> Outline(const SymbolCandidate& candidate) {
    const size_t count = candidate.positions.size();
    std::vector<ZVPoint> outline(4 * count);
    for (size_t i = 0; i < count; ++i) {
        const ZVCharacterBlock& block = candidate.Block(i);
        outline[2 * i] = block.first.start;
        outline[2 * i + 1] = block.first.end;
        outline[4 * count - 2 - 2 * i] = block.last.end;
        outline[4 * count - 1 - 2 * i] = block.last.start;
    }
    return outline;
}

// Guards may be taller than the data, so a long symbol takes its top and bottom from the characters next to them.
ZVQuad Locate(const SymbolCandidate& candidate) {
    constexpr size_t kMinBlocksOfLongSymbol = 7;
    const size_t count = candidate.positions.size();
    const ZVCharacterBlock& start = candidate.Block(0);
    const ZVCharacterBlock& stop = candidate.Block(count - 1);
    const ZVQuad ends(start.first.start, stop.first.end, stop.last.end, start.last.start);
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
        if (!symbol->location) symbol->location = Locate(candidate);
        if (symbol->blockCorners.empty()) symbol->blockCorners = Outline(candidate);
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
    GrowStarts(decoder, expander, starts, startBlocks);
    BuildDetectionResults(decoder, startBlocks, decoder.ConnectBlocks(startBlocks), symbols);
    CharacterSearch search(decoder, lines, expander, std::move(startBlocks));
    std::vector<ReadPlace> places;
    for (int start = 0; start < search.startCount(); ++start)
        if (!IsInsideRead(search.blocks()[start], places))
            BuildDetectionResults(decoder, search.blocks(), search.SearchCharacters(start), symbols, &places);
    return symbols;
}

}  // namespace NSZentrova::linear
