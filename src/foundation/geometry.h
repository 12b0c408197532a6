// Plane geometry on points, segments and convex polygons. A "line" is infinite, a "segment" is not.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "foundation/point.h"

namespace NSZentrova {

inline float ZVDistanceBetweenTwoPoints(ZVPoint a, ZVPoint b) { return Length(b - a); }
constexpr ZVPoint ZVMiddlePoint(ZVPoint a, ZVPoint b) { return (a + b) * 0.5f; }

// The larger value over the smaller: 1 when they agree, kNoAgreement when the smaller is not positive.
inline constexpr float kNoAgreement = 100000;
constexpr float ZVPositiveDeviation(float a, float b) {
    const float smaller = std::min(a, b);
    return smaller > 0 ? std::max(a, b) / smaller : kNoAgreement;
}

// Angles, in radians.

// Brings an angle into [0, period).
float WrapAngle(float angle, float period);
// The difference of two undirected angles, in [0, pi/2], and of two directed ones, in [0, pi].
float ZVMinAnglesDifferencePi(float a, float b);
float ZVMinAnglesDifference2Pi(float a, float b);
// The angle at b between the directions to a and to c.
float ZVCalculateAngle(ZVPoint a, ZVPoint b, ZVPoint c);
// The distance between two positions on a ring of n.
int ZVCircularDifference(int a, int b, int n);

// Lines and segments.

enum class Side { kOnLine, kLeft, kRight };
// Where p lies for someone walking from a to b on the image.
constexpr Side ZVPointSide(ZVPoint p, ZVPoint a, ZVPoint b) {
    const float turn = Cross(p - a, b - a);
    if (turn == 0) return Side::kOnLine;
    return turn > 0 ? Side::kLeft : Side::kRight;
}

// The distance from a when a and b are too close to define a line.
float ZVPointDistanceFromLine(ZVPoint p, ZVPoint a, ZVPoint b);
float ZVPointDistanceFromLineSegment(ZVPoint p, ZVPoint a, ZVPoint b);
// The foot of the perpendicular from p; a when a equals b.
ZVPoint ProjectOntoLine(ZVPoint p, ZVPoint a, ZVPoint b);

std::optional<ZVPoint> ZVLineIntersection(ZVPoint a1, ZVPoint a2, ZVPoint b1, ZVPoint b2);
// None for segments that only share an end point. The crossing may lie a tenth of a pixel beyond a1-a2.
std::optional<ZVPoint> ZVLineSegmentIntersection(ZVPoint a1, ZVPoint a2, ZVPoint b1, ZVPoint b2);
float ZVLineSegmentsDistance(ZVPoint a1, ZVPoint a2, ZVPoint b1, ZVPoint b2);

// Moves each end outward by a percentage of the length (inward when negative). Segments under a pixel stay.
void ZVExpandLineDual(ZVPoint& a, ZVPoint& b, float startPercent, float endPercent);
inline void ZVExpandLine(ZVPoint& a, ZVPoint& b, float percent) { ZVExpandLineDual(a, b, percent, percent); }

// Shortens the segment to its part inside the convex quadrilateral. False, and unchanged, when there is none.
bool ZVCropLineToRect(ZVPoint& a, ZVPoint& b, const ZVQuad& rect);

// Polygons. Either winding is accepted and the boundary counts as inside.

// Tolerant by two square pixels of area, so that a point on a shared side is in both triangles.
bool ZVPointInTriangle(ZVPoint p, ZVPoint a, ZVPoint b, ZVPoint c);
// The tolerant test on both halves of a, b, c, d.
bool ZVPointInQuad(ZVPoint p, ZVPoint a, ZVPoint b, ZVPoint c, ZVPoint d);
// The exact test for a convex quadrilateral.
bool ZVPointInQuad(ZVPoint p, const ZVQuad& quad);
// Inside a, b, c, d, or closer than `tolerance` to the line a-b or c-d.
bool ZVPointBetweenLines(ZVPoint p, ZVPoint a, ZVPoint b, ZVPoint c, ZVPoint d, float tolerance = 0);

bool ZVIsClockwise(const ZVQuad& quad);
float ZVPolygonArea(std::span<const ZVPoint> polygon);
inline float ZVPolygonArea(const ZVQuad& quad) { return ZVPolygonArea(quad.corners); }
// A measure of a quadrilateral's size from its sides alone: the sum of two opposite sides times the sum of the other
// two, four times the area of a rectangle. Unlike the area, it changes when a turned quadrilateral is stretched more
// along one axis than along the other.
float ZVQuadsArea(const ZVQuad& quad);
bool ZVQuadsOverlap(const ZVQuad& a, const ZVQuad& b);

// What two convex quadrilaterals have in common.
struct IntersectionPolygon {
    std::array<ZVPoint, 16> points{};  // 8 at most for convex input; the rest is room for a twisted one
    std::size_t count = 0;

    std::span<const ZVPoint> Vertices() const { return {points.data(), count}; }
};
IntersectionPolygon ZVComputeIntersectionPolygon(const ZVQuad& a, const ZVQuad& b);
float IntersectionArea(const ZVQuad& a, const ZVQuad& b);

// The bounding box; empty for no points.
ZVRect ZVPointsToRectangle(std::span<const ZVPoint> points);
inline ZVRect ZVPointsToRectangle(const ZVQuad& quad) { return ZVPointsToRectangle(quad.corners); }

// The quadrilateral scaled about its centre.
constexpr ZVQuad Inflated(const ZVQuad& quad, float factor) { return quad * factor + quad.Centre() * (1 - factor); }
// The rectangle of whole pixels resized about its centre by `factor`, each side truncated and at least one pixel.
ZVRectInt ZVExpandRectInclusive(ZVRectInt rect, float factor);

// The smallest quadrilateral with sides along and across `axis` around the points, clockwise; its first side runs
// along the axis, which is a unit vector.
ZVQuad OrientedBounds(std::span<const ZVPoint> points, ZVPoint axis);

// "[(x,y),(x,y)]" in whole pixels: how locations travel in a result's extras.
std::string ZVEncodeZVPoints(std::span<const ZVPoint> points);

}  // namespace NSZentrova
