#include "linear/scan/symbol_finder.h"

#include <optional>
#include <utility>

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
        if (decoder.context().deadline.Passed()) return;  // and the search ends with no symbol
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

// Adds the symbols that the chains decode to.
void BuildDetectionResults(const OnedBase& decoder, std::span<const ZVCharacterBlock> symbolBlocks,
                           std::vector<BlockChain> chains, std::vector<ZVOnedDetectorResult>& results) {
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
        if (symbol->readFromEnd) {
            const ZVQuad& read = *symbol->location;
            symbol->location = ZVQuad{read[2], read[3], read[0], read[1]};
        }
        if (symbol->blockCorners.empty()) symbol->blockCorners = Outline(decoder.params(), candidate);
        results.push_back(std::move(*symbol));
    }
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
    // Every start block grows, and every one is followed, those inside a symbol already read too: the symbols that
    // they read are the same, and the pass keeps the longer reading of each place.
    const auto follow = [&](ZVCharacterBlock start) {
        // Following a start adds to the blocks, which may move them: they are looked at only after it.
        std::vector<BlockChain> chains = search.SearchCharacters(std::move(start));
        BuildDetectionResults(decoder, search.blocks(), std::move(chains), symbols);
    };
    // A search that the deadline cuts short gives no symbol.
    const auto isLate = [&decoder] { return decoder.context().deadline.Passed(); };
    GrowStarts(decoder, expander, starts, startBlocks);
    if (isLate()) return {};
    BuildDetectionResults(decoder, startBlocks, decoder.ConnectBlocks(startBlocks), symbols);
    for (ZVCharacterBlock& start : startBlocks) {
        if (isLate()) return {};
        follow(std::move(start));
    }
    return symbols;
}

}  // namespace NSZentrova::linear
