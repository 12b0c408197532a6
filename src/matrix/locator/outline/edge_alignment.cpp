/*
 * Tightens a rough quadrilateral onto the ink inside it. Probes run from each side towards the
 * opposite one, the first ink on each becomes a weighted point, a line is fitted to the points of
 * a side, and neighbouring lines are crossed to give the corners. Align takes the sides in turn
 * and stops at the first that fails; they share points_, which AlignSide clears. With keep_ set,
 * probes and their greys stay in sides_, so that aligning again at another threshold samples only
 * what is new.
 */
#include "matrix/locator/outline/edge_alignment.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "foundation/geometry.h"

namespace NSZentrova::ZVCommon2D {
namespace {

// Used in two ways: as the shortest side, in pixels, that is probed, and as the number of points
// that a second fit must exceed.
constexpr int kMinEdgePoints = 10;
constexpr float kMaxEdgeError = 5;  // pixels

constexpr float kCornerMargin = 0.05f;
constexpr int kMostKeptSamples = 256;  // of a probe
constexpr float kLeastWeight = 1.01f;

// A point found `distance` pixels along a probe, weighing more the nearer it is to the side.
ZVPoint EdgePointAt(ZVPoint from, ZVPoint step, float reach, int distance) {
    const ZVPoint p = from + step * distance;
    // With a reach of 20, ink at distance 3 weighs 17, and ink at distance 19 gets the least
    // weight instead of 1.
    return {p.x, p.y, std::max(reach - distance, kLeastWeight)};
}

// The first ink along a probe of `reach` pixels.
std::optional<ZVPoint> FirstInk(const Ink& ink, ZVPoint from, ZVPoint step, float reach) {
    for (int distance = 0; distance < Truncate(reach); ++distance)
        if (ink.At(from + step * distance)) return EdgePointAt(from, step, reach, distance);
    return std::nullopt;
}

}  // namespace

ProximityProbes::ProximityProbes(const ZVQuad& outline, const ZVImage& image, bool keep)
    : outline_(outline), image_(image), keep_(keep) {
    // The spacing in ForEachProbe sets this bound: 79.5 probed pixels are probed at every pixel,
    // which makes 80 probes, while 80 pixels are probed at every second one, which makes 40.
    constexpr size_t kMostProbes = 80;  // on one side
    points_.reserve(kMostProbes);
}

template <typename Visit>
bool ProximityProbes::ForEachProbe(int side, Visit visit) const {
    constexpr int kFewestProbes = 40;
    const ZVPoint start = outline_[side];
    const ZVPoint end = outline_[(side + 1) % 4];
    const ZVPoint oppositeStart = outline_[(side + 3) % 4];
    const ZVPoint oppositeEnd = outline_[(side + 2) % 4];
    const float length = Length(end - start);
    // Written as a negation so that a length of NaN is refused too.
    if (!(length >= kMinEdgePoints && length < image_.width + image_.height)) return false;

    const float probedLength = (1 - 2 * kCornerMargin) * length;
    const int spacing = std::max(1, Truncate(probedLength) / kFewestProbes);
    for (int along = 0; along < probedLength; along += spacing) {
        const float t = kCornerMargin + along / length;
        const ZVPoint from = Lerp(start, end, t);
        // The same share of the way along both sides, so probes follow the slant of the outline.
        // On a side of 200 pixels they start 10 pixels from either corner, and an opposite side
        // 160 pixels away gives a reach of 20.
        const ZVPoint opposite = Lerp(oppositeStart, oppositeEnd, t);
        visit(Probe{from, Normalized(opposite - from), Length(opposite - from) / 8}, Truncate(probedLength) / spacing);
    }
    return true;
}

// Alignment stops at the first side that fails, so each side is set up when it is first aligned.
ProximityProbes::SideProbes& ProximityProbes::ProbesOf(int side) {
    SideProbes& probes = sides_[side];
    if (probes.set) return probes;
    // Set before probing, so a side that cannot be probed is remembered as such and not tried
    // again.
    probes.set = true;
    int greys = 0;
    probes.probed = ForEachProbe(side, [&](Probe probe, int count) {
        if (probes.probes.empty()) probes.probes.reserve(count + 1);
        // An offset rather than a pointer, as the buffer that all probes of the side share is
        // allocated only when its size is known.
        probe.first = greys;
        probe.kept = std::clamp(Truncate(probe.reach), 0, kMostKeptSamples);
        greys += probe.kept;
        probes.probes.push_back(probe);
    });
    probes.greys = std::make_unique_for_overwrite<float[]>(greys);
    return probes;
}

// The first ink on the way from a point on a side to the point opposite.
std::optional<ZVPoint> ProximityProbes::FindEdgePoint(Probe& probe, float* kept, const Ink& ink) {
    const int steps = Truncate(probe.reach);
    const std::span<float> greys(kept + probe.first, probe.kept);
    // A grey of -1 marks a sample too near the border or outside the picture. It must be ruled out
    // first, since IsInk would take it for dark.
    const auto isInk = [&](float grey) { return grey >= 0 && ink.IsInk(grey); };
    int distance = 0;
    for (; distance < std::min(probe.sampled, steps); ++distance)
        if (isInk(greys[distance])) return EdgePointAt(probe.from, probe.step, probe.reach, distance);
    for (; distance < std::min(probe.kept, steps); ++distance) {
        const ZVPoint p = probe.from + probe.step * distance;
        greys[distance] = IsSampleable(image_, p) ? Bilinear(image_, p) : -1;
        // Recorded before the return below, so the next call resumes in the right place. If ink
        // turns up at distance 5, sampled is 6: another threshold first goes through the six kept
        // greys and samples from there on.
        probe.sampled = distance + 1;
        if (isInk(greys[distance])) return EdgePointAt(probe.from, probe.step, probe.reach, distance);
    }
    for (; distance < steps; ++distance)
        if (ink.At(probe.from + probe.step * distance))
            return EdgePointAt(probe.from, probe.step, probe.reach, distance);
    return std::nullopt;
}

std::optional<ZVLine> ProximityProbes::AlignSide(int side, const Ink& ink) {
    points_.clear();
    if (keep_) {
        SideProbes& probes = ProbesOf(side);
        if (!probes.probed) return std::nullopt;
        for (Probe& probe : probes.probes)
            if (const auto point = FindEdgePoint(probe, probes.greys.get(), ink)) points_.push_back(*point);
    } else if (!ForEachProbe(side, [&](const Probe& probe, int) {
                   if (const auto point = FirstInk(ink, probe.from, probe.step, probe.reach)) points_.push_back(*point);
               })) {
        return std::nullopt;
    }
    const auto line = ZVLineFromPointsArrayWithCorrection(points_, FitAxis::kWidest, kMinEdgePoints, kMaxEdgeError);
    if (!line) return std::nullopt;

    // Probes that went through light modules have pulled the line inwards: fit again without what lies inside it.
    const Side inside = ZVPointSide(outline_[(side + 2) % 4], line->start, line->end);
    std::erase_if(points_, [&](ZVPoint p) { return ZVPointSide(p, line->start, line->end) == inside; });
    // With ten points or fewer left, the first line stands. From eleven on the second fit decides,
    // and if it finds no line the side fails, and Align with it.
    if (std::ssize(points_) <= kMinEdgePoints) return line;
    return ZVLineFromPointsArrayWithCorrection(points_, FitAxis::kWidest, kMinEdgePoints, kMaxEdgeError);
}

std::optional<ZVQuad> ProximityProbes::Align(const Ink& ink) {
    std::array<ZVLine, 4> sides;
    for (int side = 0; side < 4; ++side) {
        const auto line = AlignSide(side, ink);
        if (!line) return std::nullopt;
        sides[side] = *line;
    }
    return IntersectSides(sides);
}

std::optional<ZVQuad> AlignBoundaryByProximity(const ZVQuad& outline, const Ink& ink) {
    return ProximityProbes(outline, ink.image, false).Align(ink);
}

std::optional<ZVQuad> IntersectSides(const std::array<ZVLine, 4>& sides) {
    ZVQuad corners;
    for (int k = 0; k < 4; ++k) {
        // Side k starts at corner k, where the side before it ends, so corner 0 is where sides 0
        // and 3 cross. The lines must therefore come in their order around the outline.
        const ZVLine& previous = sides[(k + 3) % 4];
        const auto corner = ZVLineIntersection(sides[k].start, sides[k].end, previous.start, previous.end);
        if (!corner) return std::nullopt;
        corners[k] = *corner;
    }
    return corners;
}

}  // namespace NSZentrova::ZVCommon2D
