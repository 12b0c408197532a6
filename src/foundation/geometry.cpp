/*
 * Measures angles, distances, areas and overlaps of points, lines and quads. Much of it rests on
 * half planes: DoubleSignedArea gives a quad's winding, SidesOf uses it to point the four sides
 * inward, and the point test, line cropping and polygon clipping then compare depths behind each
 * side. Quads given to these must be convex, but may wind either way. The functions keep no state,
 * and several return early on degenerate input that would otherwise divide by zero or count
 * everything as inside.
 */
#include "foundation/geometry.h"

#include <cstdlib>

namespace NSZentrova {
namespace {

float DifferenceOnCircle(float a, float b, float period) {
    // With a period of 10, 1 and 9 differ by -8, which wraps to 2; the shorter way round is min(2,
    // 8) = 2.
    const float difference = WrapAngle(a - b, period);
    return std::min(difference, period - difference);
}

// Twice the area; positive for a clockwise polygon.
double DoubleSignedArea(std::span<const ZVPoint> polygon) {
    double sum = 0;
    for (std::size_t i = 2; i < polygon.size(); ++i) sum += Cross(polygon[i - 1] - polygon[0], polygon[i] - polygon[0]);
    return sum;
}

float TriangleArea(ZVPoint a, ZVPoint b, ZVPoint c) { return std::abs(Cross(b - a, c - a)) / 2; }

// The inside of one side of a convex quadrilateral.
struct HalfPlane {
    ZVPoint origin;
    // Not scaled to unit length, so a depth is no distance. Its sign is meaningful, and so is the
    // ratio of two depths from the same side, where the scale cancels out.
    ZVPoint inward;

    float Depth(ZVPoint p) const { return Dot(p - origin, inward); }
};

std::array<HalfPlane, 4> SidesOf(const ZVQuad& quad) {
    // Flips the normals of a counterclockwise quad, so that a positive depth means inside for both
    // windings.
    const float winding = DoubleSignedArea(quad.corners) < 0 ? -1 : 1;
    std::array<HalfPlane, 4> sides;
    for (std::size_t i = 0; i < 4; ++i) sides[i] = {quad[i], Perpendicular(quad[(i + 1) % 4] - quad[i]) * winding};
    return sides;
}

IntersectionPolygon Clip(const IntersectionPolygon& polygon, const HalfPlane& side) {
    IntersectionPolygon clipped;
    // One edge can add two points, a corner and a crossing, so the loop stops while there is still
    // room for both.
    for (std::size_t i = 0; i < polygon.count && clipped.count + 2 <= clipped.points.size(); ++i) {
        const ZVPoint from = polygon.points[i];
        const ZVPoint to = polygon.points[(i + 1) % polygon.count];
        const float fromDepth = side.Depth(from);
        const float toDepth = side.Depth(to);
        if (fromDepth >= 0) clipped.points[clipped.count++] = from;
        // Strict on both ends: a corner exactly on the side is kept once as a corner and not again
        // as a crossing. Depths of 3 and -1 put the crossing 3/4 of the way along.
        if ((fromDepth > 0 && toDepth < 0) || (fromDepth < 0 && toDepth > 0))
            clipped.points[clipped.count++] = Lerp(from, to, fromDepth / (fromDepth - toDepth));
    }
    return clipped;
}

}  // namespace

float WrapAngle(float angle, float period) {
    const float wrapped = angle - period * std::floor(angle / period);
    // For a tiny negative angle, rounding can give the period itself, which belongs at 0. NaN
    // fails both comparisons and also becomes 0.
    return wrapped >= 0 && wrapped < period ? wrapped : 0;
}

// For undirected lines, where a half turn changes nothing; the result is at most a quarter turn.
// The 2Pi form is for directions and reaches a half turn.
float ZVMinAnglesDifferencePi(float a, float b) { return DifferenceOnCircle(a, b, kPi); }
float ZVMinAnglesDifference2Pi(float a, float b) { return DifferenceOnCircle(a, b, 2 * kPi); }

float ZVCalculateAngle(ZVPoint a, ZVPoint b, ZVPoint c) {
    // The unsigned angle at b, from 0 to pi. atan2 needs no normalized lengths and gives 0 when a
    // or c coincides with b.
    return std::atan2(std::abs(Cross(a - b, c - b)), Dot(a - b, c - b));
}

int ZVCircularDifference(int a, int b, int n) {
    // On a circle of n = 12, 1 and 11 are 10 apart one way and 2 the other, so the result is 2. n
    // must be positive.
    const int difference = std::abs(a - b) % n;
    return std::min(difference, n - difference);
}

float ZVPointDistanceFromLine(ZVPoint p, ZVPoint a, ZVPoint b) {
    constexpr float kMinSquaredLength = 0.1f;
    const float squaredLength = Dot(b - a, b - a);
    // Too short to have a reliable direction, so the distance is to a alone. FarthestSearch in
    // fit.cpp tests for the same limit and has to change with it.
    if (squaredLength <= kMinSquaredLength) return Length(p - a);
    return std::abs(Cross(b - a, p - a)) / std::sqrt(squaredLength);
}

float ZVPointDistanceFromLineSegment(ZVPoint p, ZVPoint a, ZVPoint b) {
    if (a == b) return Length(p - a);
    // The clamp makes the nearer end the closest point when p projects beyond the segment.
    return Length(p - Lerp(a, b, std::clamp(Dot(p - a, b - a) / Dot(b - a, b - a), 0.f, 1.f)));
}

ZVPoint ProjectOntoLine(ZVPoint p, ZVPoint a, ZVPoint b) {
    // Not clamped, so the projection may lie beyond a or b.
    return a == b ? a : Lerp(a, b, Dot(p - a, b - a) / Dot(b - a, b - a));
}

std::optional<ZVPoint> ZVLineIntersection(ZVPoint a1, ZVPoint a2, ZVPoint b1, ZVPoint b2) {
    const float divergence = Cross(a2 - a1, b2 - b1);
    if (divergence == 0) return std::nullopt;
    const ZVPoint crossing = Lerp(a1, a2, Cross(b1 - a1, b2 - b1) / divergence);
    // Almost parallel lines can pass the zero test and still cross too far away for a float.
    return IsFinite(crossing) ? std::optional(crossing) : std::nullopt;
}

std::optional<ZVPoint> ZVLineSegmentIntersection(ZVPoint a1, ZVPoint a2, ZVPoint b1, ZVPoint b2) {
    constexpr float kOvershoot = 0.1f;
    // Segments that share an end do not count as crossing.
    if (a1 == a2 || b1 == b2 || a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2) return std::nullopt;
    const float side1 = Cross(a2 - a1, b1 - a1);
    const float side2 = Cross(a2 - a1, b2 - a1);
    // The ends of b must lie on different sides of the line through a, with 0 counted as positive.
    // This also rules out collinear segments and keeps the next division from being by zero.
    if ((side1 < 0) == (side2 < 0)) return std::nullopt;
    const ZVPoint crossing = Lerp(b1, b2, side1 / (side1 - side2));
    const float length = Length(a2 - a1);
    const float along = Dot(crossing - a1, a2 - a1) / length;
    // Only a is given the overshoot; b has to reach the line through a by itself.
    return along >= -kOvershoot && along <= length + kOvershoot ? std::optional(crossing) : std::nullopt;
}

float ZVLineSegmentsDistance(ZVPoint a1, ZVPoint a2, ZVPoint b1, ZVPoint b2) {
    if (ZVLineSegmentIntersection(a1, a2, b1, b2)) return 0;
    // When segments do not cross, their shortest distance starts at an end of one of them, so four
    // measurements suffice. They also give 0 for a shared end.
    return std::min({ZVPointDistanceFromLineSegment(a1, b1, b2), ZVPointDistanceFromLineSegment(a2, b1, b2),
                     ZVPointDistanceFromLineSegment(b1, a1, a2), ZVPointDistanceFromLineSegment(b2, a1, a2)});
}

void ZVExpandLineDual(ZVPoint& a, ZVPoint& b, float startPercent, float endPercent) {
    // Taken before either end moves, so both percentages refer to the original length.
    const ZVPoint span = b - a;
    if (Dot(span, span) < 1) return;
    a -= span * (startPercent / 100);
    b += span * (endPercent / 100);
}

bool ZVCropLineToRect(ZVPoint& a, ZVPoint& b, const ZVQuad& rect) {
    // NaN would fail every comparison below and pass as a line inside the quad.
    if (!IsFinite(a) || !IsFinite(b)) return false;
    float enter = 0;
    float leave = 1;
    for (const HalfPlane& side : SidesOf(rect)) {
        const float aDepth = side.Depth(a);
        const float bDepth = side.Depth(b);
        if (aDepth < 0 && bDepth < 0) return false;
        // The part inside runs from enter to leave, as fractions of the way from a to b. Depths of
        // -2 and 6 give -2 / -8 = 0.25, so the first quarter is cut off.
        if (aDepth < 0) enter = std::max(enter, aDepth / (aDepth - bDepth));
        if (bDepth < 0) leave = std::min(leave, aDepth / (aDepth - bDepth));
    }
    // The line passes a corner outside, leaving one side before it has entered another. a and b
    // are still unchanged here.
    if (enter > leave) return false;
    const ZVPoint span = b - a;
    a += span * enter;
    b -= span * (1 - leave);
    return true;
}

bool ZVPointInTriangle(ZVPoint p, ZVPoint a, ZVPoint b, ZVPoint c) {
    constexpr float kTolerance = 2;
    const float area = TriangleArea(a, b, c);
    if (area == 0)
        return std::min({ZVPointDistanceFromLineSegment(p, a, b), ZVPointDistanceFromLineSegment(p, b, c),
                         ZVPointDistanceFromLineSegment(p, c, a)}) <= kTolerance;
    // The three triangles around p add up to the whole only when p is inside. The tolerance is an
    // area: just outside a side of length 20 the excess is 20 times the distance, so p may be
    // almost 0.1 away.
    return TriangleArea(p, b, c) + TriangleArea(a, p, c) + TriangleArea(a, b, p) - area < kTolerance;
}

bool ZVPointInQuad(ZVPoint p, ZVPoint a, ZVPoint b, ZVPoint c, ZVPoint d) {
    return ZVPointInTriangle(p, a, b, c) || ZVPointInTriangle(p, a, c, d);
}

bool ZVPointInQuad(ZVPoint p, const ZVQuad& quad) {
    // Corners that all coincide would give depth 0 everywhere, and every point would count as
    // inside.
    if (DoubleSignedArea(quad.corners) == 0) return false;
    return std::ranges::all_of(SidesOf(quad), [p](const HalfPlane& side) { return side.Depth(p) >= 0; });
}

bool ZVPointBetweenLines(ZVPoint p, ZVPoint a, ZVPoint b, ZVPoint c, ZVPoint d, float tolerance) {
    if (ZVPointInQuad(p, a, b, c, d)) return true;
    // Distances are to the endless lines, so a point near one of them passes even beyond its ends.
    return tolerance > 0 && std::min(ZVPointDistanceFromLine(p, a, b), ZVPointDistanceFromLine(p, c, d)) < tolerance;
}

bool ZVIsClockwise(const ZVQuad& quad) { return DoubleSignedArea(quad.corners) > 0; }

float ZVPolygonArea(std::span<const ZVPoint> polygon) { return std::abs(DoubleSignedArea(polygon)) / 2; }

ZVRectInt ZVExpandRectInclusive(ZVRectInt rect, float factor) {
    const auto resized = [&](int start, int length) {
        const int grown = std::max(1, static_cast<int>(static_cast<float>(length) * factor));
        // Keeps the center, up to integer rounding: start 10 and length 20 with factor 1.5 give
        // length 30 and start 10 + (20 - 30) / 2 = 5.
        return std::pair{start + (length - grown) / 2, grown};
    };
    const auto [x, width] = resized(rect.x, rect.width);
    const auto [y, height] = resized(rect.y, rect.height);
    return {x, y, width, height};
}

float ZVQuadsArea(const ZVQuad& quad) {
    const auto side = [&](std::size_t from) { return ZVDistanceBetweenTwoPoints(quad[from], quad[(from + 1) % 4]); };
    return (side(0) + side(2)) * (side(1) + side(3));
}

bool ZVQuadsOverlap(const ZVQuad& a, const ZVQuad& b) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Finds a quad that lies wholly within the other, where no sides cross. The side test
        // below finds quads that cross with no corner inside either.
        if (ZVPointInQuad(a[i], b) || ZVPointInQuad(b[i], a)) return true;
        for (std::size_t j = 0; j < 4; ++j)
            if (ZVLineSegmentIntersection(a[i], a[(i + 1) % 4], b[j], b[(j + 1) % 4])) return true;
    }
    return false;
}

IntersectionPolygon ZVComputeIntersectionPolygon(const ZVQuad& a, const ZVQuad& b) {
    if (DoubleSignedArea(b.corners) == 0) return {};
    IntersectionPolygon common{{a[0], a[1], a[2], a[3]}, 4};
    // Each side of b trims what the sides before it left of a.
    for (const HalfPlane& side : SidesOf(b)) common = Clip(common, side);
    return common;
}

float IntersectionArea(const ZVQuad& a, const ZVQuad& b) {
    // Most pairs lie apart, which their bounding boxes show at a fraction of the cost of clipping.
    const ZVRect first = ZVPointsToRectangle(a);
    const ZVRect second = ZVPointsToRectangle(b);
    if (first.x > second.Max().x || second.x > first.Max().x || first.y > second.Max().y || second.y > first.Max().y)
        return 0;
    return ZVPolygonArea(ZVComputeIntersectionPolygon(a, b).Vertices());
}

ZVRect ZVPointsToRectangle(std::span<const ZVPoint> points) {
    if (points.empty()) return {};
    const auto [left, right] = std::ranges::minmax(points, {}, &ZVPoint::x);
    const auto [top, bottom] = std::ranges::minmax(points, {}, &ZVPoint::y);
    return {left.x, top.y, right.x - left.x, bottom.y - top.y};
}

ZVQuad OrientedBounds(std::span<const ZVPoint> points, ZVPoint axis) {
    if (points.empty()) return {};
    const ZVPoint across = Perpendicular(axis);
    const auto [first, last] = std::ranges::minmax(points, {}, [axis](ZVPoint p) { return Dot(p, axis); });
    const auto [top, bottom] = std::ranges::minmax(points, {}, [across](ZVPoint p) { return Dot(p, across); });
    // Projections are multiplied back by the axis, so it must have unit length; an axis of length
    // 2 would scale the corners by 4.
    const auto corner = [&](ZVPoint end, ZVPoint side) { return axis * Dot(end, axis) + across * Dot(side, across); };
    return {corner(first, top), corner(last, top), corner(last, bottom), corner(first, bottom)};
}

std::string ZVEncodeZVPoints(std::span<const ZVPoint> points) {
    std::string text = "[";
    for (const ZVPoint& p : points) {
        // Anything beyond the opening bracket means a point was already written. No points give
        // "[]".
        if (text.size() > 1) text += ',';
        text += '(' + std::to_string(Round(p.x)) + ',' + std::to_string(Round(p.y)) + ')';
    }
    return text + ']';
}

}  // namespace NSZentrova
