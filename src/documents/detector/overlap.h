// How much two convex quadrilaterals overlap. The work is done in double precision on copies of the corners; the
// engine's single-precision points come in and go out through the ZVQuad forms at the end.
//
// A polygon here is a vertex list in order. Its winding is read from the turns at its vertices, each the cross product
// of the edge coming in and the edge going out, with one tolerance for every comparison. A list whose turns disagree,
// or which runs back on itself, has no winding: its area is -1, and so is its intersection with anything.
#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/point.h"

namespace NSZentrova::IOU {

inline constexpr double kTolerance = 1e-6;

template <typename T>
struct Vec2 {
    T x{};
    T y{};

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, T factor) { return {a.x * factor, a.y * factor}; }
    friend constexpr Vec2 operator/(Vec2 a, T divisor) { return {a.x / divisor, a.y / divisor}; }
    friend constexpr T Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    friend constexpr T Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    // Both coordinates within the tolerance.
    friend constexpr bool Near(Vec2 a, Vec2 b) {
        return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance;
    }
};
using Point = Vec2<double>;
using VertexList = std::vector<Point>;

// A segment between two end points.
struct Line {
    Point first;
    Point second;

    // Within the tolerance of the segment, end points included. A segment of no length holds only its middle.
    bool isOnEdge(Point point) const;
    // Where the two segments meet, and whether they do; (0, 0) when they do not. Parallel segments never meet, even
    // when they overlap.
    Point intersection(const Line& other, bool* meets = nullptr) const;
};

enum WiseType {
    kNoWise = 0,       // fewer than three vertices, a reversal, or turns of both signs
    kCounterWise = 1,  // every turn non-positive: anticlockwise on the screen, where y points down
    kClockWise = 2,    // every turn non-negative: top left, top right, bottom right, bottom left
};

// Where a point lies in a polygon.
enum Location { kOutside = 0, kOnBoundary = 1, kInside = 2 };

WiseType whichWiseEx(const VertexList& vertices);
// The area, or -1 for a list without a winding.
double areaEx(const VertexList& vertices);
// Sorts the vertices by their angle about the centroid so that they wind as asked. Equal angles keep no order.
void beInSomeWiseEx(VertexList& vertices, WiseType wise);
Location locationEx(const VertexList& vertices, Point point);
// The points where the segment meets each edge in turn; returns how many there are.
int interPtsEx(const VertexList& vertices, const Line& segment, VertexList& points);
// The points where the edges of b meet the edges of a, b's edges in order.
int findInterPointsEx(const VertexList& a, const VertexList& b, VertexList& points);
// The vertices of b inside a or on its boundary.
int findInnerPointsEx(const VertexList& a, const VertexList& b, VertexList& points);
// -1 when either has no winding.
double areaIntersectionEx(const VertexList& a, const VertexList& b);
double areaUnionEx(const VertexList& a, const VertexList& b);
// From 0 to 1; 0 when either has no winding or the union has no area.
double iouEx(const VertexList& a, const VertexList& b);

// Four corners in order. Each operation runs its vertex-list twin on a copy.
struct Quad {
    std::array<Point, 4> corners;

    VertexList getVertList() const { return {corners.begin(), corners.end()}; }
    WiseType whichWise() const { return whichWiseEx(getVertList()); }
    double area() const { return areaEx(getVertList()); }
    void beInSomeWise(WiseType wise);
    Location location(Point point) const { return locationEx(getVertList(), point); }
    int interPts(const Line& segment, VertexList& points) const { return interPtsEx(getVertList(), segment, points); }
};

int findInterPoints(const Quad& a, const Quad& b, VertexList& points);
int findInnerPoints(const Quad& a, const Quad& b, VertexList& points);
double areaIntersection(const Quad& a, const Quad& b);
double areaUnion(const Quad& a, const Quad& b);
double iou(const Quad& a, const Quad& b);
// The common area over the smaller area: 1 when one holds the other, 0 when either has no winding.
double iouMin(const Quad& a, const Quad& b);

// The orders of the angle sort.
using AngledPoint = std::pair<double, Point>;
inline bool angIncrease(const AngledPoint& a, const AngledPoint& b) { return a.first < b.first; }
inline bool angDecrease(const AngledPoint& a, const AngledPoint& b) { return a.first > b.first; }

// The engine's corners, answered in single precision.
float iou(const ZVQuad& a, const ZVQuad& b);
float iouMin(const ZVQuad& a, const ZVQuad& b);

}  // namespace NSZentrova::IOU

namespace NSZentrova {

inline float ZVGetIoUFromPoints(const ZVQuad& a, const ZVQuad& b) { return IOU::iou(a, b); }
inline float ZVGetIoUMinFromPoints(const ZVQuad& a, const ZVQuad& b) { return IOU::iouMin(a, b); }

}  // namespace NSZentrova
