// Reads the DotCode symbols of a search area: blocks with many dots of one size seed a grid search, whose grid is read.
#pragma once

#include <functional>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "foundation/region.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// The work allowed at each decoding speed.
struct DotcodeBudget {
    int blockBudget;       // spectral checks of candidate blocks, at 1 each or 2 when the second is needed
    int gridSearchBudget;  // grid searches
    int directionCount;    // radii that grade a dot
};
DotcodeBudget DotcodeBudgetFor(int decodingSpeed);

class Dotcode {
public:
    // Takes each symbol the moment it is read, so that one area can give several; true when it was kept.
    using Report = std::function<bool(BaseResult)>;
    // True when no more results are wanted.
    using IsFull = std::function<bool()>;

    // Borrows the grey image, in whose pixels the results are located, and the configuration. Once the deadline has
    // passed, the search ends with what it has reported.
    Dotcode(const ZVImage& image, const Config& config, Report report, IsFull isFull, Deadline deadline = {});

    // Searches the blocks of the image under the region. Returns a copy of every symbol that it reported.
    std::vector<BaseResult> Decode(const ZVRegion& region);

private:
    const ZVImage& image_;
    const Config& config_;
    Report report_;
    IsFull isFull_;
    Deadline deadline_;
};

}  // namespace NSZentrova
