#pragma once

#include <span>
#include <vector>

#include "foundation/deadline.h"
#include "matrix/locator/finders/finder.h"

namespace NSZentrova::ZVCommon2D {

// Every three QR finders that can be the corners of one symbol. The finders must be of one level and free of
// duplicates: any other finder in or close to the symbol's area rules the three out. None once the deadline has passed:
// many finders make many triplets to weigh.
std::vector<ZVFindersQR> GetQRFinderTriplets(std::span<const ZVFinder> finders, Deadline deadline = {});

}  // namespace NSZentrova::ZVCommon2D
