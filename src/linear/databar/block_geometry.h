// How the blocks of a DataBar symbol lie to each other. Each is a finder, and its outer outline includes its
// characters.
#pragma once

#include "linear/scan/records.h"

namespace NSZentrova::linear {

// Both are 0 for blocks that are no neighbours.
struct Neighbourhood {
    int alongside = 0;  // +1: b begins where a ends; -1: they meet at other ends
    int stacked = 0;    // +1: b lies on a's last side; -1: on its first

    bool AreNeighbours() const { return alongside != 0 || stacked != 0; }
};

Neighbourhood BlocksNearbyWithDirection(const ZVCharacterBlock& a, const ZVCharacterBlock& b);

// The area that two blocks share, as a fraction of the smaller one.
float BlocksOverlapPercentage(const ZVCharacterBlock& a, const ZVCharacterBlock& b);

bool HasBothCharacters(const ZVCharacterBlock& block);

ZVQuad OuterOutline(const ZVCharacterBlock& block);

// The corners of a symbol of one or more rows, clockwise from those of its first block.
ZVQuad MergeBlocksLocations(std::span<const ZVCharacterBlock> blocks, const BlockChain& chain);
// An outline from its first to its last character, corners 0 and 1 along the reading direction, widened over the guard
// bars beyond them: `before` and `after` modules of `module` pixels.
// The module width of a DataBar 14 or Expanded finder block, 15 modules wide.
float FinderModule(const ZVCharacterBlock& block);
ZVQuad OverGuards(const ZVQuad& outline, float module, float before, float after);

// The number of rows that a result reports: 0 for a symbol that is not stacked.
int LargestRow(const BlockChain& chain);

}  // namespace NSZentrova::linear
