#include "matrix/locator/outline/edge_alignment.h"

#include <algorithm>
#include <span>
#include <vector>

#include "foundation/geometry.h"

namespace NSZentrova::ZVCommon2D {
namespace {

constexpr int kMinEdgePoints = 10;
constexpr float kMaxEdgeError = 5;  // pixels

constexpr float kCornerMargin = 0.05f;
constexpr int kMostKeptSamples = 256;  // of a probe

}  // namespace

ProximityProbes::ProximityProbes(const ZVQuad& outline, const ZVImage& image) : outline_(outline), image_(image) {
    constexpr int kFewestProbes = 40;
    constexpr int kMostProbesPerSide = 2 * kFewestProbes;
    probes_.reserve(4 * kMostProbesPerSide);
    points_.reserve(kMostProbesPerSide);
    int greys = 0;
    for (int side = 0; side < 4; ++side) {
        const ZVPoint start = outline[side];
        const ZVPoint end = outline[(side + 1) % 4];
        const ZVPoint oppositeStart = outline[(side + 3) % 4];
        const ZVPoint oppositeEnd = outline[(side + 2) % 4];
        const float length = Length(end - start);
        SideProbes& probed = sides_[side];
        probed.first = probed.end = static_cast<int>(probes_.size());
        probed.probed = length >= kMinEdgePoints && length < image.width + image.height;
        if (!probed.probed) continue;

        const float probedLength = (1 - 2 * kCornerMargin) * length;
        const int spacing = std::max(1, Truncate(probedLength) / kFewestProbes);
        for (int along = 0; along < probedLength; along += spacing) {
            const float t = kCornerMargin + along / length;
            const ZVPoint from = Lerp(start, end, t);
            const ZVPoint opposite = Lerp(oppositeStart, oppositeEnd, t);
            const float reach = Length(opposite - from) / 8;
            const int kept = std::clamp(Truncate(reach), 0, kMostKeptSamples);
            probes_.push_back({from, Normalized(opposite - from), reach, greys, kept});
            greys += kept;
        }
        probed.end = static_cast<int>(probes_.size());
    }
    greys_.resize(greys);
}

// The first ink on the way from a point on a side to the point opposite, weighing more the nearer it is.
std::optional<ZVPoint> ProximityProbes::FindEdgePoint(Probe& probe, const Ink& ink) {
    constexpr float kLeastWeight = 1.01f;
    const int steps = Truncate(probe.reach);
    const auto pointAt = [&](int distance) {
        const ZVPoint p = probe.from + probe.step * distance;
        return ZVPoint{p.x, p.y, std::max(probe.reach - distance, kLeastWeight)};
    };
    const std::span<float> greys = std::span(greys_).subspan(probe.first, probe.kept);
    int distance = 0;
    for (; distance < std::min(probe.sampled, steps); ++distance)
        if (greys[distance] >= 0 && ink.IsInk(greys[distance])) return pointAt(distance);
    for (; distance < steps; ++distance) {
        const ZVPoint p = probe.from + probe.step * distance;
        const bool sampleable = IsSampleable(image_, p);
        const float grey = sampleable ? Bilinear(image_, p) : 0;
        if (distance < probe.kept) {
            greys[distance] = sampleable ? grey : -1;
            probe.sampled = distance + 1;
        }
        if (sampleable && ink.IsInk(grey)) return pointAt(distance);
    }
    return std::nullopt;
}

std::optional<ZVLine> ProximityProbes::AlignSide(int side, const Ink& ink) {
    if (!sides_[side].probed) return std::nullopt;
    points_.clear();
    for (int i = sides_[side].first; i < sides_[side].end; ++i)
        if (const auto point = FindEdgePoint(probes_[i], ink)) points_.push_back(*point);
    const auto line = ZVLineFromPointsArrayWithCorrection(points_, FitAxis::kWidest, kMinEdgePoints, kMaxEdgeError);
    if (!line) return std::nullopt;

    // Probes that went through light modules have pulled the line inwards: fit again without what lies inside it.
    const Side inside = ZVPointSide(outline_[(side + 2) % 4], line->start, line->end);
    std::erase_if(points_, [&](ZVPoint p) { return ZVPointSide(p, line->start, line->end) == inside; });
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
    return ProximityProbes(outline, ink.image).Align(ink);
}

std::optional<ZVQuad> IntersectSides(const std::array<ZVLine, 4>& sides) {
    ZVQuad corners;
    for (int k = 0; k < 4; ++k) {
        const ZVLine& previous = sides[(k + 3) % 4];
        const auto corner = ZVLineIntersection(sides[k].start, sides[k].end, previous.start, previous.end);
        if (!corner) return std::nullopt;
        corners[k] = *corner;
    }
    return corners;
}

}  // namespace NSZentrova::ZVCommon2D
