/*
 * Computes how much two convex outlines overlap, in double precision. The functions ending in Ex
 * work on vertex lists of any length, and the Quad and ZVQuad forms convert and call them. Winding
 * is the gate: whichWiseEx refuses outlines that turn both ways, areas of those are -1, and Share
 * turns such results into an overlap of 0. The intersection is built from points collected by the
 * helpers, sorted round their centroid and measured by areaEx.
 */
#include "documents/detector/overlap.h"

#include <algorithm>
#include <numeric>

namespace NSZentrova::IOU {
namespace {

// In radians, for comparison with the result of acos.
constexpr double kHalfTurn = 3.141592653;

Point Middle(const Line& line) { return (line.first + line.second) / 2.0; }
bool IsPoint(const Line& line) { return Near(line.first, line.second); }

// The mean of the vertices, so repeated points weigh more. The list must not be empty; callers
// here pass at least three.
Point Centroid(const VertexList& vertices) {
    return std::accumulate(vertices.begin(), vertices.end(), Point{}) / static_cast<double>(vertices.size());
}

Line Edge(const VertexList& vertices, std::size_t i) { return {vertices[i], vertices[(i + 1) % vertices.size()]}; }

// The turn at vertex i, and whether its two edges point against each other there.
struct Turn {
    double cross = 0;
    bool reverses = false;
};
Turn TurnAt(const VertexList& vertices, std::size_t i) {
    const std::size_t n = vertices.size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at vertex 0.
    const Point in = vertices[i] - vertices[(i + n - 1) % n];
    const Point out = vertices[(i + 1) % n] - vertices[i];
    const double cross = Cross(in, out);
    // A vertex in the middle of a straight side also has no cross product, but its edges point the
    // same way. Repeated points give a zero edge and do not count as reversing either.
    return {cross, std::abs(cross) <= kTolerance && Dot(in, out) < 0};
}

// The conventions of a missing winding make areas negative: those overlap nothing.
double Share(double part, double whole) { return part > 0 && whole > 0 ? part / whole : 0; }

Quad ToQuad(const ZVQuad& quad) {
    Quad converted;
    for (std::size_t i = 0; i < 4; ++i) converted.corners[i] = {quad[i].x, quad[i].y};
    return converted;
}

}  // namespace

bool Line::isOnEdge(Point point) const {
    if (IsPoint(*this)) return Near(point, Middle(*this));
    // The first test asks whether the point is in line with the ends, the second whether it lies
    // between them. On the edge from (0, 0) to (10, 0), x = 4 gives 4 * -6 = -24 and is on it; x =
    // 12 gives 12 * 2 = 24 and is not.
    return std::abs(Cross(point - first, point - second)) < kTolerance &&
           Dot(point - first, point - second) < kTolerance;
}

Point Line::intersection(const Line& other, bool* meets) const {
    // A miss returns the origin, which could also be a real meeting point, so callers have to look
    // at `meets`.
    const auto answer = [meets](bool met, Point point) {
        if (meets) *meets = met;
        return met ? point : Point{};
    };
    if (IsPoint(*this) && IsPoint(other))
        return answer(Near(Middle(*this), Middle(other)), (Middle(*this) + Middle(other)) / 2.0);
    // Segments shrunk to a point are settled here, because the division by the lengths below needs
    // both to be real.
    if (IsPoint(*this)) return answer(other.isOnEdge(Middle(*this)), Middle(*this));
    if (IsPoint(other)) return answer(isOnEdge(Middle(other)), Middle(other));

    const Point u = second - first;
    const Point t = other.second - other.first;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double cosine = std::clamp(Dot(t, u) / std::sqrt(Dot(t, t) * Dot(u, u)), -1.0, 1.0);
    const double angle = std::acos(cosine);
    // Parallel segments never meet here, even if they lie on each other. The ends of the shared
    // stretch come from findInnerPointsEx instead, which accepts corners on the boundary.
    if (angle < kTolerance || std::abs(angle - kHalfTurn) < kTolerance) return answer(false, {});
    const Point gap = other.first - first;
    // r and s are the positions along the two segments, 0 to 1 from start to end. From (0, 0) to
    // (10, 0) and from (4, -5) to (4, 5), r is 0.4 and s is 0.5, and both lead to (4, 0).
    const double r = Cross(gap, t) / Cross(u, t);
    const double s = Cross(gap, u) / Cross(u, t);
    const auto within = [](double v) { return v >= -kTolerance && v <= 1 + kTolerance; };
    // The mean of the point as reached along each segment, which evens out rounding.
    return answer(within(r) && within(s), (first + u * r + other.first + t * s) / 2.0);
}

WiseType whichWiseEx(const VertexList& vertices) {
    if (vertices.size() < 3) return kNoWise;
    if (!std::ranges::all_of(vertices, [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
        return kNoWise;
    const Turn first = TurnAt(vertices, 0);
    if (first.reverses) return kNoWise;
    // The first turn sets the direction that the others must not contradict. A turn of exactly
    // zero counts as counter-clockwise, and areaIntersectionEx sorts its points in that same
    // order.
    const WiseType candidate = first.cross > 0 ? kClockWise : kCounterWise;
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const Turn turn = TurnAt(vertices, i);
        const bool opposite = candidate == kCounterWise ? turn.cross > kTolerance : turn.cross < -kTolerance;
        if (opposite || turn.reverses) return kNoWise;
    }
    return candidate;
}

double areaEx(const VertexList& vertices) {
    // -1 marks an outline without a winding, to tell it from one whose area is 0.
    if (whichWiseEx(vertices) == kNoWise) return -1;
    double area = 0;
    // A fan of triangles from vertex 0. Their areas simply add up because the outline does not
    // turn both ways.
    for (std::size_t i = 1; i + 1 < vertices.size(); ++i)
        area += std::abs(Cross(vertices[i] - vertices[0], vertices[i + 1] - vertices[0])) / 2;
    return area;
}

void beInSomeWiseEx(VertexList& vertices, WiseType wise) {
    if (wise == kNoWise || vertices.size() <= 2) return;
    const Point centre = Centroid(vertices);
    std::vector<AngledPoint> angled;
    // With y pointing down, a growing angle runs clockwise on the screen. Sorting by angle gives a
    // proper outline only for points that surround their centroid, as the corners of a convex
    // shape do.
    for (const Point p : vertices) angled.emplace_back(std::atan2(p.y - centre.y, p.x - centre.x), p);
    std::sort(angled.begin(), angled.end(), wise == kClockWise ? angIncrease : angDecrease);
    std::ranges::transform(angled, vertices.begin(), &AngledPoint::second);
}

Location locationEx(const VertexList& vertices, Point point) {
    switch (vertices.size()) {
        case 0: return kOutside;
        case 1: return Near(point, vertices[0]) ? kInside : kOutside;
        case 2: return Line{vertices[0], vertices[1]}.isOnEdge(point) ? kOnBoundary : kOutside;
        default: break;
    }
    // The boundary comes first, since a point on an edge would otherwise count as a crossing below
    // and be outside.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (Edge(vertices, i).isOnEdge(point)) return kOnBoundary;
    // The way from the centroid to an inner point crosses no edge. This needs the centroid inside
    // the outline, which a convex shape guarantees.
    const Line fromCentre{Centroid(vertices), point};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        bool meets = false;
        fromCentre.intersection(Edge(vertices, i), &meets);
        if (meets) return kOutside;
    }
    return kInside;
}

int interPtsEx(const VertexList& vertices, const Line& segment, VertexList& points) {
    points.clear();
    // A segment through a corner meets both edges there, so the same point can be added twice.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        bool meets = false;
        const Point point = segment.intersection(Edge(vertices, i), &meets);
        if (meets) points.push_back(point);
    }
    return static_cast<int>(points.size());
}

int findInterPointsEx(const VertexList& a, const VertexList& b, VertexList& points) {
    points.clear();
    VertexList onEdge;
    for (std::size_t i = 0; i < b.size(); ++i) {
        interPtsEx(a, Edge(b, i), onEdge);
        points.insert(points.end(), onEdge.begin(), onEdge.end());
    }
    return static_cast<int>(points.size());
}

int findInnerPointsEx(const VertexList& a, const VertexList& b, VertexList& points) {
    points.clear();
    // Corners on the boundary count as inner, so two equal outlines still yield all their corners.
    std::ranges::copy_if(b, std::back_inserter(points), [&a](Point p) { return locationEx(a, p) != kOutside; });
    return static_cast<int>(points.size());
}

// The corners of the common part are where the edges cross and the corners of each inside the other, repeats and
// all; sorted round their centroid they outline it.
double areaIntersectionEx(const VertexList& a, const VertexList& b) {
    if (whichWiseEx(a) == kNoWise || whichWiseEx(b) == kNoWise) return -1;
    VertexList common;
    VertexList found;
    // For squares from (0, 0) to (10, 10) and from (5, 5) to (15, 15), the edges cross at (10, 5)
    // and (5, 10), and the inner corners are (5, 5) and (10, 10). Sorted, they enclose 25.
    findInterPointsEx(a, b, common);
    findInnerPointsEx(a, b, found);
    common.insert(common.end(), found.begin(), found.end());
    // This call clears `found`, so the earlier points must already be in `common`.
    findInnerPointsEx(b, a, found);
    common.insert(common.end(), found.begin(), found.end());
    // Fewer than three points enclose nothing, as when the outlines are apart or touch at one
    // corner.
    if (common.size() < 3) return 0;
    beInSomeWiseEx(common, kCounterWise);
    return areaEx(common);
}

double areaUnionEx(const VertexList& a, const VertexList& b) {
    return areaEx(a) + areaEx(b) - areaIntersectionEx(a, b);
}

double iouEx(const VertexList& a, const VertexList& b) {
    const double common = areaIntersectionEx(a, b);
    // The squares above give 25 / (100 + 100 - 25), about 0.14.
    return Share(common, areaEx(a) + areaEx(b) - common);
}

void Quad::beInSomeWise(WiseType wise) {
    // Works on a copy of the corners, since the sort needs a list; the count stays at four, so the
    // copy back fits.
    VertexList vertices = getVertList();
    beInSomeWiseEx(vertices, wise);
    std::ranges::copy(vertices, corners.begin());
}

int findInterPoints(const Quad& a, const Quad& b, VertexList& points) {
    return findInterPointsEx(a.getVertList(), b.getVertList(), points);
}
int findInnerPoints(const Quad& a, const Quad& b, VertexList& points) {
    return findInnerPointsEx(a.getVertList(), b.getVertList(), points);
}
double areaIntersection(const Quad& a, const Quad& b) { return areaIntersectionEx(a.getVertList(), b.getVertList()); }
double areaUnion(const Quad& a, const Quad& b) { return areaUnionEx(a.getVertList(), b.getVertList()); }
double iou(const Quad& a, const Quad& b) { return iouEx(a.getVertList(), b.getVertList()); }

double iouMin(const Quad& a, const Quad& b) {
    const double areaA = a.area();
    const double areaB = b.area();
    // Measured against the smaller area, so an outline wholly inside the other gives 1 whatever
    // their sizes. The squares above give 25 / 100 = 0.25.
    return areaA < 0 || areaB < 0 ? 0 : Share(areaIntersection(a, b), std::min(areaA, areaB));
}

float iou(const ZVQuad& a, const ZVQuad& b) { return static_cast<float>(iou(ToQuad(a), ToQuad(b))); }
float iouMin(const ZVQuad& a, const ZVQuad& b) { return static_cast<float>(iouMin(ToQuad(a), ToQuad(b))); }

}  // namespace NSZentrova::IOU
