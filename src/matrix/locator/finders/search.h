#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"

namespace NSZentrova::ZVCommon2D {

// How much work the searches of one frame may still do, in units of about a tenth of a microsecond. A checkerboard
// looks like a bull's-eye along every row and column, and a wallpaper of finders is all finders; real frames stay far
// below the allowance. It is counted and not timed, so that results do not depend on the machine.
class WorkAllowance {
public:
    WorkAllowance() = default;
    // For a frame of that many pixels: a large one holds large symbols, whose every module row the searches cross.
    static WorkAllowance ForPixels(int64_t pixels) {
        constexpr int64_t kUnitsPerPixel = 4;
        WorkAllowance allowance;
        allowance.left_ = std::max(allowance.left_, kUnitsPerPixel * pixels);
        return allowance;
    }

    int64_t Left() const { return left_; }
    void Spend(int64_t units) { left_ -= units; }

private:
    int64_t left_ = 3'000'000;
};

struct FinderSearch {
    const ZVImage& image;
    int level = 1;  // the reduction of `image`
    FinderKinds kinds;
    int step = 1;  // between scanned rows, 1 to 4; QR is sought on every other one. Larger steps skip small patterns
    // QR is sought on the rows between those that it is sought on otherwise, and nothing else is sought.
    bool otherQRRows = false;
    Deadline deadline;
    WorkAllowance& allowance;  // one search takes at most half of what is left
    // Whether a point of `image` lies in a symbol that has been read: the finders there are its own.
    std::function<bool(ZVPoint)> isRead = nullptr;
};

// Adds to `finders` the patterns that show in the bounding box of `area` at any of the thresholds and are not yet
// listed for this level. A bull's-eye replaces a lesser finder at the same place.
void SearchForFinderPatternsInRegion(const FinderSearch& search, const ZVQuad& area, std::span<const int> thresholds,
                                     std::vector<ZVFinder>& finders);

}  // namespace NSZentrova::ZVCommon2D
