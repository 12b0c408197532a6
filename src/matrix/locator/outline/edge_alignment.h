#pragma once

#include <array>
#include <optional>
#include <vector>

#include "foundation/fit.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {

// Pulls each side of an outline that lies just outside a symbol onto the outer edge of its ink. None when a side has
// too little ink within an eighth of the way to the opposite one.
std::optional<ZVQuad> AlignBoundaryByProximity(const ZVQuad& outline, const Ink& ink);

// The same for one outline at several thresholds. The probes from each side inwards are sampled once for all of them.
class ProximityProbes {
public:
    ProximityProbes(const ZVQuad& outline, const ZVImage& image);

    // `ink` sees the image given above.
    std::optional<ZVQuad> Align(const Ink& ink);

private:
    struct Probe {
        ZVPoint from;
        ZVPoint step;
        float reach = 0;  // pixels
        int first = 0;    // of its greys
        int kept = 0;     // the room for them: the samples beyond are taken again each time
        int sampled = 0;
    };
    struct SideProbes {
        bool probed = false;  // false when too short or too long
        int first = 0;
        int end = 0;
    };

    std::optional<ZVLine> AlignSide(int side, const Ink& ink);
    std::optional<ZVPoint> FindEdgePoint(Probe& probe, const Ink& ink);

    const ZVQuad outline_;
    const ZVImage& image_;
    std::array<SideProbes, 4> sides_;
    std::vector<Probe> probes_;
    std::vector<float> greys_;  // negative outside the picture
    std::vector<ZVPoint> points_;
};

// The corners between four sides in order around an outline: corner k is where side k starts.
std::optional<ZVQuad> IntersectSides(const std::array<ZVLine, 4>& sides);

}  // namespace NSZentrova::ZVCommon2D
