/*
 * Works through the geometry behind the overlap of two shapes, on squares whose areas can be
 * checked in the head. It covers winding and area, points against a boundary, crossing segments,
 * the points that bound a common area, and the shares made from them. A shape whose vertices do
 * not turn one way throughout has no winding and an area of -1, and the shares must turn that into
 * 0. The same shares are checked for ZVQuad in float and for Quad and VertexList in double.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "documents/detector/overlap.h"

namespace NSZentrova::IOU {
namespace {

using testing::DoubleEq;
using testing::ElementsAre;
using testing::FieldsAre;

// Listed clockwise as seen in an image, where y grows downwards; with y growing upwards the same
// order would run anticlockwise.
VertexList Square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}
VertexList Reversed(VertexList v) { return {v.rbegin(), v.rend()}; }
// Takes the first four vertices, so the list must hold at least that many.
Quad ToQuad(const VertexList& v) { return {{v[0], v[1], v[2], v[3]}}; }

TEST(Overlap, IsAShareOfAreaAndZeroForShapesWithoutOne) {
    const ZVQuad square = ZVRect{0, 0, 10, 10}.Corners();
    const ZVQuad twisted{{0, 0}, {10, 10}, {10, 0}, {0, 12}};
    const ZVQuad anticlockwise{square[0], square[3], square[2], square[1]};
    // The share is of the joint area for iou and of the smaller shape for iouMin. Two squares of
    // 100 shifted by 5 have 50 in common: 50 of 150 is a third, 50 of 100 a half. The half-size
    // square has 25 in common: 25 of 100, but 25 of its own 25. Coordinates that are not numbers
    // must give 0, since a NaN would pass no comparison.
    const struct {
        ZVQuad a, b;
        float iou, iouMin;
    } cases[]{{square, anticlockwise, 1, 1},
              {square, square + ZVPoint{5, 0}, 1.f / 3, 0.5f},
              {square, square * 0.5f, 0.25f, 1},
              {square, square + ZVPoint{10, 0}, 0, 0},
              {square, square + ZVPoint{10, 10}, 0, 0},
              // Twisted quads have no area; counting two of them as one whole overlap would merge any two.
              {twisted, twisted, 0, 0},
              {square, twisted, 0, 0},
              {ZVQuad{}, ZVQuad{}, 0, 0},
              {square, square * NAN, 0, 0}};
    for (const auto& [a, b, iou, iouMin] : cases) {
        // The names bound by the loop hide the functions iou and iouMin, so the calls need the
        // namespace.
        EXPECT_FLOAT_EQ(IOU::iou(a, b), iou);
        EXPECT_FLOAT_EQ(IOU::iouMin(a, b), iouMin);
        EXPECT_FLOAT_EQ(ZVGetIoUFromPoints(a, b), iou);
        EXPECT_FLOAT_EQ(ZVGetIoUMinFromPoints(a, b), iouMin);
    }
}

TEST(Overlap, TellsTheWindingFromTheTurns) {
    const VertexList square = Square(0, 0, 2);
    const struct {
        VertexList vertices;
        WiseType wise;
        // An area of -1 marks a shape without a winding; it is not a measure.
        double area;
    } cases[]{
        {square, kClockWise, 4},
        {Reversed(square), kCounterWise, 4},
        {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}, kNoWise, -1},  // self-crossing
        {{{0, 0}, {2, 0}, {1, 0}}, kNoWise, -1},          // runs back on itself
        {{{0, 0}, {2, 0}}, kNoWise, -1},
        {{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, kClockWise, 4},  // a straight-on vertex turns neither way
    };
    for (const auto& [vertices, wise, area] : cases) {
        EXPECT_EQ(whichWiseEx(vertices), wise);
        EXPECT_DOUBLE_EQ(areaEx(vertices), area);
    }
    EXPECT_EQ(ToQuad(square).whichWise(), kClockWise);
    EXPECT_DOUBLE_EQ(ToQuad(Reversed(square)).area(), 4);
}

TEST(Overlap, SortsVerticesRoundTheirCentroid) {
    // Round the centroid (1, 1) these four points sort into a square of side 2, hence the area of
    // 4.
    Quad twisted{{{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}};
    twisted.beInSomeWise(kClockWise);
    EXPECT_EQ(twisted.whichWise(), kClockWise);
    EXPECT_DOUBLE_EQ(twisted.area(), 4);
    twisted.beInSomeWise(kCounterWise);
    EXPECT_EQ(twisted.whichWise(), kCounterWise);

    VertexList unchanged{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    // Asked for no winding, it leaves the order as it is, so the shape still crosses itself.
    beInSomeWiseEx(unchanged, kNoWise);
    EXPECT_EQ(whichWiseEx(unchanged), kNoWise);
}

TEST(Overlap, LocatesPointsOnTheBoundaryWithinTheTolerance) {
    const Quad square = ToQuad(Square(0, 0, 2));
    // A point 1e-7 inside the edge still counts as on it, and one 0.01 outside does not.
    const struct {
        Point point;
        Location location;
    } cases[]{{{1, 0}, kOnBoundary}, {{2, 2}, kOnBoundary},  {{1, 1e-7}, kOnBoundary}, {{1, 1}, kInside},
              {{1.5, 0.5}, kInside}, {{1, -0.01}, kOutside}, {{5, 5}, kOutside}};
    for (const auto& [point, location] : cases)
        EXPECT_EQ(square.location(point), location) << point.x << "," << point.y;

    // With too few vertices for an area, no vertices hold nothing, a single one holds itself, and
    // two are treated as a segment that has a boundary but no inside.
    EXPECT_EQ(locationEx({}, {0, 0}), kOutside);
    EXPECT_EQ(locationEx({{1, 1}}, {1, 1}), kInside);
    EXPECT_EQ(locationEx({{0, 0}, {2, 0}}, {1, 0}), kOnBoundary);
    EXPECT_EQ(locationEx({{0, 0}, {2, 0}}, {3, 0}), kOutside);
}

TEST(Overlap, MeetsSegmentsThatCrossButNeverParallelOnes) {
    const Line across{{0, 0}, {2, 2}};
    const struct {
        Line other;
        bool meets;
        Point point;
    } cases[]{{{{0, 2}, {2, 0}}, true, {1, 1}},      {{{2, 2}, {3, 0}}, true, {2, 2}},   // at an end point
              {{{0, 2}, {0.9, 1.1}}, false, {0, 0}}, {{{1, 1}, {3, 3}}, false, {0, 0}},  // overlapping, but parallel
              {{{1, 1}, {1, 1}}, true, {1, 1}},                                          // a point on the segment
              {{{1, 0}, {1, 0}}, false, {0, 0}}};
    for (const auto& [other, meets, point] : cases) {
        // Starts as the opposite of what is expected, so the call must set the flag in both cases.
        // Where nothing meets, the point returned is (0, 0).
        bool met = !meets;
        const Point found = across.intersection(other, &met);
        EXPECT_EQ(met, meets);
        EXPECT_THAT(found, FieldsAre(DoubleEq(point.x), DoubleEq(point.y)));
    }
    bool met = false;
    const Line point{{1, 1}, {1, 1}};
    EXPECT_THAT(point.intersection({{1, 1}, {1, 1}}, &met), FieldsAre(1, 1));
    EXPECT_TRUE(met);
    EXPECT_TRUE(point.isOnEdge({1, 1 + 1e-7}));
    // On the line through the segment, but beyond its end at (2, 2).
    EXPECT_FALSE(across.isOnEdge({3, 3}));
}

TEST(Overlap, CollectsCrossingsAndCornersInOrder) {
    const Quad a = ToQuad(Square(0, 0, 2));
    const Quad b = ToQuad(Square(1, 1, 2));
    // The stray point must be gone after the first call: these functions replace the list they are
    // given and do not add to it.
    VertexList points{{9, 9}};
    EXPECT_EQ(a.interPts({{1, -1}, {1, 3}}, points), 2);
    EXPECT_THAT(points, ElementsAre(FieldsAre(1, 0), FieldsAre(1, 2)));
    // b's top edge crosses a's right edge, b's left edge crosses a's bottom edge.
    EXPECT_EQ(findInterPoints(a, b, points), 2);
    EXPECT_THAT(points, ElementsAre(FieldsAre(2, 1), FieldsAre(1, 2)));
    // Finds the corners of the second shape inside the first, and not the reverse: a's corner (2,
    // 2) lies inside b but is not listed. With that corner and the two crossings, (1, 1) completes
    // the unit square they share.
    EXPECT_EQ(findInnerPoints(a, b, points), 1);
    EXPECT_THAT(points, ElementsAre(FieldsAre(1, 1)));
    EXPECT_DOUBLE_EQ(areaIntersection(a, b), 1);
    // 4 + 4 - 1 = 7, the shared square being counted once.
    EXPECT_DOUBLE_EQ(areaUnion(a, b), 7);
    EXPECT_DOUBLE_EQ(iou(a, b), 1.0 / 7);
    EXPECT_DOUBLE_EQ(iouMin(a, b), 1.0 / 4);
    EXPECT_DOUBLE_EQ(iouEx(a.getVertList(), Reversed(b.getVertList())), 1.0 / 7);
}

TEST(Overlap, GivesNoCommonAreaToTouchingOrTwistedShapes) {
    const VertexList square = Square(0, 0, 2);
    const VertexList twisted{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    // Sharing an edge, sharing a corner and lying apart all give a true 0, while a twisted shape
    // gives -1 for having no area to compare.
    EXPECT_DOUBLE_EQ(areaIntersectionEx(square, Square(2, 0, 2)), 0);
    EXPECT_DOUBLE_EQ(areaIntersectionEx(square, Square(2, 2, 2)), 0);
    EXPECT_DOUBLE_EQ(areaIntersectionEx(square, Square(5, 5, 2)), 0);
    EXPECT_DOUBLE_EQ(areaIntersectionEx(square, twisted), -1);
    EXPECT_DOUBLE_EQ(areaIntersectionEx(twisted, twisted), -1);
    // Plain division would make this a full overlap: -1 over (-1) + (-1) - (-1) is 1.
    EXPECT_DOUBLE_EQ(iouEx(twisted, twisted), 0);
}

}  // namespace
}  // namespace NSZentrova::IOU
