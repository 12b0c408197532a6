// The bars of a postal block as lines along them. Scan lines cross postal bars and so cannot tell their lengths, which
// are what tells a postal code's states apart.
#pragma once

#include <vector>

#include "foundation/image.h"
#include "linear/scan/records.h"

namespace NSZentrova::linear {

// One bar, from its end on the block's first side (`start`) to its end on the last side. Pixels of the image.
struct BarLine {
    ZVPoint start;
    ZVPoint end;

    float Length() const { return ZVDistanceBetweenTwoPoints(start, end); }
    ZVPoint Middle() const { return ZVMiddlePoint(start, end); }
};

// A line for each bar of the block, in order along it, followed in the image for as long as it keeps the bar's grey.
// `lastOfSymbol` says that the block ends at a wide gap, so that its last bar is taken in whole. Empty when the bars
// cannot be counted near both sides of the block. `dilation` is that of the pass, in samples. With `edgesArePicture`
// the lines that count the bars read on as paper beyond the image's edges, as they do beyond the picture's.
std::vector<BarLine> ZVGetBarsLinesFromBlock(const ZVImage& image, const ZVCharacterBlock& block, bool lastOfSymbol,
                                             int dilation, bool edgesArePicture = false);

// Moves the ends of a bar's line outwards as long as the grey next to them stays within `tolerance` of the line's mean
// grey, letting gaps of up to `maxGap` pixels pass. Each end moves at most `stepsFactor` times the line's length.
void ZVExpandLineByColor(BarLine& line, float stepsFactor, float maxGap, int tolerance, const ZVImage& image,
                         int searchWidth, int dilation);

}  // namespace NSZentrova::linear
