// Turns the stream of matches from all scan lines and thresholds into blocks, one for each printed character.
#pragma once

#include <vector>

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

using Blocks = std::vector<ZVCharacterBlock>;

// Whether two readings may be of one printed character.
bool SameCharacter(const OnedParams& params, const CharacterReading& a, const CharacterReading& b);

// Drops the matches that lie off the two edges which the other matches of their kind have in common.
void RemoveOutliers(CharacterCache& cache);

// Adds each cached match of `kind` to the first block that takes it, or founds a new block with it.
void GroupCharacterCache(const OnedBase& decoder, const CharacterCache& cache, ZVCharacterType kind, Blocks& blocks);

// Joins the blocks that are parts of one character, and gives each remaining block its best threshold.
void MergeBlocks(const OnedBase& decoder, Blocks& blocks);

// Drops blocks that reach less than `minLength` pixels along the bars. A block without rivals may stay.
void CleanupBlocks(const OnedBase& decoder, Blocks& blocks, float minLength);

// If `block` is a part of the same character that `whole` already covers, makes it inactive and `whole` takes its
// votes.
bool AbsorbIfCovered(const OnedBase& decoder, ZVCharacterBlock& whole, ZVCharacterBlock& block);

// Counts a match that agrees with the block; one from outside its outline becomes the block's nearer side. False when
// the match is too wide or narrow for that.
bool ExtendBlock(ZVCharacterBlock& block, const ZVOnedCharResult& result);

// Sets `bestThreshold` to the voted threshold nearest the mean of the good votes, and `confidence`.
void GetBestThreshold(ZVCharacterBlock& block);

}  // namespace NSZentrova::linear
