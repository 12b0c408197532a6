#pragma once

#include <vector>

#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// Picks from lines that run from side to side of the boundary the most regular sequence, one line for each column
// boundary, and returns it in order along the first side. Missing lines are filled in, two more are added at each end,
// and the sides are cut at the first and last line of the sequence. Without such a sequence the lines are only sorted.
std::vector<Segment> ZVOrderLinesMicro(const MagnitudeLines& lines, ZVLinesBoundary& boundary);

// Continues a sequence of at least two lines by one more at each end.
void ExtendAtBothEnds(std::vector<Segment>& lines);

}  // namespace NSZentrova::pdf417
