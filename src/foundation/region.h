// A part of the frame that may hold a symbol.
#pragma once

#include "foundation/geometry.h"

namespace NSZentrova {

enum class ZVRegionType {
    kLinear = 0,      // one bar direction dominates
    kMatrix = 1,      // two directions share the edges
    kDotArea = 3,     // the whole scan area, for dot-peened symbols and DotCode
    kFinderArea = 4,  // the whole scan area, for the finder search
    // Beside a linear symbol that was read, where the 2D part of a composite may be.
    kBelowLinear = 6,
    kAboveLinear = 7,
    // Beside a linked PDF417 that was read, where the linear part may be.
    kAboveStacked = 8,
    kBelowStacked = 9,
    kUndecided = 10,  // between linear and matrix, as stacked symbols are
};

struct ZVRegion {
    // Clockwise, in pixels of the full-size image. 0->1 and 3->2 cross the bars; 0->3 runs along them.
    ZVQuad corners;
    ZVRegionType type = ZVRegionType::kUndecided;
    // The direction of the bars, or of a module axis, as -atan2(dy, dx) in [0, pi): upright bars have pi/2.
    float angle = 0;
    float secondAngle = 0;  // the other module axis of a 2D region
    int scale = 1;          // 1, 2, 4 or 8: the reduction of the pyramid level that suits its modules
    float score = 0;        // how strongly one bar direction dominates, 0 to 1
    float sharpness = 0;    // of a line across its middle; line sharpening starts at 25, deblurring above 40
    float promise = 0;      // how much it looks like a symbol, 0 to 1; print seldom passes 0.35
    bool decoded = false;

    ZVPoint Centre() const { return corners.Centre(); }
    ZVRect Limits() const { return ZVPointsToRectangle(corners); }
    // The same region in the pixels of the pyramid level reduced by `reduction`.
    ZVRegion ScaledDown(int reduction) const {
        ZVRegion scaled = *this;
        scaled.corners = corners * (1.f / reduction);
        return scaled;
    }
};

// The bounding box as a quadrilateral, clockwise from the top left.
inline ZVQuad ZVGetRegionRectangle(const ZVRegion& region) { return region.Limits().Corners(); }

// True when p lies in the region's bounding box scaled by `factor` about its centre.
inline bool ZVIsPointInsideRegion(ZVPoint p, const ZVRegion& region, float factor) {
    return ZVPointsToRectangle(Inflated(ZVGetRegionRectangle(region), factor)).Contains(p);
}

}  // namespace NSZentrova
