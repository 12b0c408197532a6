// Follows a symbol from its start, character by character.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "linear/scan/block_expansion.h"
#include "linear/scan/blocks.h"

namespace NSZentrova::linear {

// Grows a tree of blocks from each start block: the children of a block are the characters found right after it.
class CharacterSearch {
public:
    // The lines are those of the pass.
    CharacterSearch(const OnedBase& decoder, std::span<ScanLine> lines, BlockExpander& expander)
        : decoder_(decoder), lines_(lines), expander_(expander) {}

    // The start blocks followed so far, and every block found after them.
    std::span<const ZVCharacterBlock> blocks() const { return symbolBlocks_; }

    // Follows a start block, which joins `blocks()`. Returns each path from it to a block on which a symbol may end.
    std::vector<BlockChain> SearchCharacters(ZVCharacterBlock start);

private:
    using Step = void (CharacterSearch::*)(const ZVCharacterBlock&);

    // What may come after a block.
    struct Expectation {
        bool dark = true;
        std::optional<ZVCharacterType> kind;
    };

    void Follow(int startIndex, Step findSuccessors);

    // Each leaves the successors of a block in `found_`. The first reads the pass's lines again. The second casts new
    // ones in the block's own reading direction, which also follows a bent symbol.
    void CheckNextCharacterOnScanlines(const ZVCharacterBlock& block);
    void CheckNextCharacter(const ZVCharacterBlock& block);
    void CheckNextStop(const ZVCharacterBlock& block);

    void ReadPassLine(const ZVCharacterBlock& block, const Expectation& next, ScanLine& passLine);
    ScanLine& LineAhead(const ZVCharacterBlock& block, const Expectation& next, ScanLine& passLine, ZVPoint end);
    void ReadOwnLine(const ZVCharacterBlock& block, const Expectation& next, const CharacterSpan& row);
    void MatchAfter(const ZVCharacterBlock& block, const Expectation& next, RunCursor runs, float blockWidth,
                    const ZVCharacterBlock* previous);
    bool Cache(const Match& match);

    Expectation ExpectedAfter(const ZVCharacterBlock& block) const;
    void GroupMatches(const ZVCharacterBlock& block, bool cleanUp);
    void ExpandFound();
    bool IsDeadEnd(const ZVCharacterBlock& block, const ZVCharacterBlock& successor);
    const ZVCharacterBlock* Previous(const ZVCharacterBlock& block) const;

    const OnedBase& decoder_;
    std::span<ScanLine> lines_;
    BlockExpander& expander_;
    Blocks symbolBlocks_;
    int stepsTaken_ = 0;
    CharacterCache characterCache_;
    std::vector<int> valuesInStep_;  // those in the cache that a line showed right after the block's own character
    Blocks found_;
    ScanLine ownLine_;
    ScanLine finerLine_;
    std::vector<int> chainValues_;
};

}  // namespace NSZentrova::linear
