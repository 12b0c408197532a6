// Sorts the column edges of one symbol out from the fragments, repeats and strays among a region's traced lines.
#pragma once

#include <optional>

#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// The weighted lines of one polarity, with the pieces of each edge joined. Weights start again from the lengths.
MagnitudeLines ZVMergeSimilarLines(const MagnitudeLines& lines, bool polarity);

// Of two nearly parallel lines that touch, keeps the one with the larger weight.
MagnitudeLines ZVRemoveLinesDuplicates(MagnitudeLines lines);

// Gives a group score to the weighted lines of the typical length; the more of them run alike, the higher it is.
void ZVGroupLines(MagnitudeLines& lines);

// The sides on which the group's lines start and end. Lines with little support or outside it leave the group.
std::optional<ZVLinesBoundary> ZVGetLinesBoundary(MagnitudeLines& lines);

// Admits to the group the lines inside the boundary that run its way within `angleTolerance` radians and span more
// than `lengthFraction` of its height.
void ZVAddLinesInBoundary(MagnitudeLines& lines, const ZVLinesBoundary& boundary, float angleTolerance,
                          float lengthFraction);

// Makes every line run from side to side; its weight becomes the share of that length which was really seen.
void ZVExpandLinesToBoundary(MagnitudeLines& lines, const ZVLinesBoundary& boundary);

}  // namespace NSZentrova::pdf417
