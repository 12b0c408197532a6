// Finds the places in a frame that may hold a symbol. docs/architecture.md describes the method.
#pragma once

#include <vector>

#include "foundation/region.h"
#include "imaging/images_set.h"

namespace NSZentrova {

struct RegionSearch {
    bool bars = false;      // regions of the types kLinear and kUndecided
    bool shortBars = true;  // among them those of bars too short to show their direction cell by cell
    bool matrices = false;  // regions of the type kMatrix
    int speed = 1;          // 0 to 3: the higher, the less a region needs to promise
    bool relaxed = false;   // keep matrix regions however little they promise
    // Whether every row of the levels' edge images will be read anyway. Otherwise the search makes only the rows that
    // it needs, and the rest costs more when it is made later.
    bool everyEdgeRow = false;
};

// Best first. A symbol may be offered more than once, in outlines that differ enough for one to succeed where another
// fails.
std::vector<ZVRegion> FindRegions(ZVImagesSet& images, const RegionSearch& search);

}  // namespace NSZentrova
