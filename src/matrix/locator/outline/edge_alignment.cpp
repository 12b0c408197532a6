#include "matrix/locator/outline/edge_alignment.h"

#include <algorithm>
#include <vector>

#include "foundation/geometry.h"

namespace NSZentrova::ZVCommon2D {
namespace {

constexpr int kMinEdgePoints = 10;
constexpr float kMaxEdgeError = 5;  // pixels

// The first ink on the way from a point on a side to the point opposite, weighing more the nearer it is.
std::optional<ZVPoint> FindEdgePoint(ZVPoint from, ZVPoint opposite, const Ink& ink) {
    constexpr float kLeastWeight = 1.01f;
    const float reach = Length(opposite - from) / 8;
    const ZVPoint step = Normalized(opposite - from);
    for (int distance = 0; distance < Truncate(reach); ++distance) {
        const ZVPoint p = from + step * distance;
        if (ink.At(p)) return ZVPoint{p.x, p.y, std::max(reach - distance, kLeastWeight)};
    }
    return std::nullopt;
}

// `points` is scratch space.
std::optional<ZVLine> AlignLineByProximity(const ZVQuad& outline, int side, const Ink& ink,
                                           std::vector<ZVPoint>& points) {
    constexpr float kCornerMargin = 0.05f;
    constexpr int kFewestProbes = 40;
    const ZVPoint start = outline[side];
    const ZVPoint end = outline[(side + 1) % 4];
    const ZVPoint oppositeStart = outline[(side + 3) % 4];
    const ZVPoint oppositeEnd = outline[(side + 2) % 4];
    const float length = Length(end - start);
    if (!(length >= kMinEdgePoints && length < ink.image.width + ink.image.height)) return std::nullopt;

    const float probedLength = (1 - 2 * kCornerMargin) * length;
    const int spacing = std::max(1, Truncate(probedLength) / kFewestProbes);
    points.clear();
    for (int along = 0; along < probedLength; along += spacing) {
        const float t = kCornerMargin + along / length;
        if (const auto point = FindEdgePoint(Lerp(start, end, t), Lerp(oppositeStart, oppositeEnd, t), ink))
            points.push_back(*point);
    }
    const auto line = ZVLineFromPointsArrayWithCorrection(points, FitAxis::kWidest, kMinEdgePoints, kMaxEdgeError);
    if (!line) return std::nullopt;

    // Probes that went through light modules have pulled the line inwards: fit again without what lies inside it.
    const Side inside = ZVPointSide(oppositeEnd, line->start, line->end);
    std::erase_if(points, [&](ZVPoint p) { return ZVPointSide(p, line->start, line->end) == inside; });
    if (std::ssize(points) <= kMinEdgePoints) return line;
    return ZVLineFromPointsArrayWithCorrection(points, FitAxis::kWidest, kMinEdgePoints, kMaxEdgeError);
}

}  // namespace

std::optional<ZVQuad> AlignBoundaryByProximity(const ZVQuad& outline, const Ink& ink) {
    constexpr size_t kMostProbes = 80;
    std::vector<ZVPoint> points;
    points.reserve(kMostProbes);
    std::array<ZVLine, 4> sides;
    for (int side = 0; side < 4; ++side) {
        const auto line = AlignLineByProximity(outline, side, ink, points);
        if (!line) return std::nullopt;
        sides[side] = *line;
    }
    return IntersectSides(sides);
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
