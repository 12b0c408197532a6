// Whether the runs of dark and light pixels along a row or a column have the proportions of a finder.
#pragma once

#include <optional>
#include <span>

#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"

namespace NSZentrova::ZVCommon2D {

struct PatternMatch {
    FinderKinds kinds;  // empty when nothing matches
    float moduleSize = 0;
};

// Run i of a line lies between `edges[i]` and `edges[i + 1]`.

// The runs that CheckFinderPattern accepts as a centre for some of `kinds`, with a module of at least `smallestModule`
// pixels (1.5, 2.5 or 3), in order. `room` is as long as `edges`.
std::span<const int> SelectPossibleCenters(std::span<const int> edges, FinderKinds kinds, float smallestModule,
                                           std::span<int> room);

// Tests the runs around run `center`.
PatternMatch CheckFinderPattern(std::span<const int> edges, int center, FinderKinds kinds);

struct ColumnMatch {
    FinderKinds kinds;
    float centerY = 0;
};

// Tests the column through a pixel that a row has proposed as a centre. Pixels up to `threshold` are dark.
std::optional<ColumnMatch> ConfirmFinderVertically(const ZVImage& image, ZVPointInt center, const PatternMatch& row,
                                                   int threshold);

}  // namespace NSZentrova::ZVCommon2D
