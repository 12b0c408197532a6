#pragma once

#include <span>
#include <vector>

#include "matrix/locator/finders/finder.h"

namespace NSZentrova::ZVCommon2D {

// Every three QR finders that can be the corners of one symbol. The finders must be of one level and free of
// duplicates: any other finder in or close to the symbol's area rules the three out.
std::vector<ZVFindersQR> GetQRFinderTriplets(std::span<const ZVFinder> finders);

}  // namespace NSZentrova::ZVCommon2D
