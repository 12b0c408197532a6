#pragma once

#include <array>
#include <memory>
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
    ProximityProbes(const ZVQuad& outline, const ZVImage& image) : ProximityProbes(outline, image, true) {}

    // `ink` sees the image given above.
    std::optional<ZVQuad> Align(const Ink& ink);

private:
    friend std::optional<ZVQuad> AlignBoundaryByProximity(const ZVQuad& outline, const Ink& ink);

    // For one threshold only, `keep` is false: nothing is kept, and the probes are walked as they are made.
    ProximityProbes(const ZVQuad& outline, const ZVImage& image, bool keep);

    struct Probe {
        ZVPoint from;
        ZVPoint step;
        float reach = 0;  // pixels
        int first = 0;    // of its greys among those of its side
        int kept = 0;     // the room for them: the samples beyond are taken again each time
        int sampled = 0;
    };
    struct SideProbes {
        bool set = false;
        bool probed = false;  // false when the side is too short or too long
        std::vector<Probe> probes;
        std::unique_ptr<float[]> greys;  // negative outside the picture
    };

    // Calls visit(probe, count) for each probe of a side, with about how many there are. False when the side is too
    // short or too long to probe.
    template <typename Visit>
    bool ForEachProbe(int side, Visit visit) const;
    SideProbes& ProbesOf(int side);
    std::optional<ZVLine> AlignSide(int side, const Ink& ink);
    std::optional<ZVPoint> FindEdgePoint(Probe& probe, float* kept, const Ink& ink);

    const ZVQuad outline_;
    const ZVImage& image_;
    bool keep_;
    std::array<SideProbes, 4> sides_;
    std::vector<ZVPoint> points_;
};

// The corners between four sides in order around an outline: corner k is where side k starts.
std::optional<ZVQuad> IntersectSides(const std::array<ZVLine, 4>& sides);

}  // namespace NSZentrova::ZVCommon2D
