#pragma once

#include <span>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"

namespace NSZentrova::ZVCommon2D {

// No frame holds this many real finders, and a wallpaper of them must not take for ever.
constexpr size_t kMaxFinders = 300;

struct FinderSearch {
    const ZVImage& image;
    int level = 1;  // the reduction of `image`
    FinderKinds kinds;
    int step = 1;  // between scanned rows, 1 to 4; QR is sought on every other one. Larger steps skip small patterns
    Deadline deadline;
};

// Adds to `finders` the patterns that show in the bounding box of `area` at any of the thresholds and are not yet
// listed for this level. A bull's-eye replaces a lesser finder at the same place.
void SearchForFinderPatternsInRegion(const FinderSearch& search, const ZVQuad& area, std::span<const int> thresholds,
                                     std::vector<ZVFinder>& finders);

}  // namespace NSZentrova::ZVCommon2D
