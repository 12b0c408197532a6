// Grows a block along the bars, beyond the few scan lines that happened to cross its character.
#pragma once

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// Lays short lines beyond each side of a block, ever closer together, and joins every agreeing match to it. The block
// ends up as tall as the printed character, with votes for the threshold at which that reads best.
class BlockExpander {
public:
    explicit BlockExpander(const OnedBase& decoder) : decoder_(decoder) {}

    // Every match on the new lines, agreeing or not, also goes to `sideFinds` when that is given.
    void ExpandBlock(ZVCharacterBlock& block, CharacterCache* sideFinds = nullptr);

private:
    void ExpandSide(ZVCharacterBlock& block, CharacterSpan side, float spacing, float margin,
                    CharacterCache* sideFinds);
    bool ReadLine(ZVCharacterBlock& block, ZVPoint expectedStart, CharacterCache* sideFinds);
    std::pair<int, int> CandidateRuns(const ZVCharacterBlock& block) const;
    Match MatchAgain(const ZVCharacterBlock& block, RunCursor runs) const;
    float Margin(const ZVCharacterBlock& block) const;
    float Reach(const ZVCharacterBlock& block, const CharacterSpan& side) const;

    const OnedBase& decoder_;
    ScanLine line_;
};

}  // namespace NSZentrova::linear
