/*
 * Checks the geometry helpers, the line and curve fits and the perspective transform against
 * values that can be worked out by hand. The fit with outliers is also compared, on random points,
 * with a plain reference that refits after every removal. Points are mostly matched by IsAt with a
 * small tolerance, but that comparison demands exact equality.
 */
#include "foundation/geometry.h"

#include <random>

#include <gmock/gmock.h>

#include "foundation/fit.h"
#include "foundation/transform.h"

namespace NSZentrova {
namespace {

// Allows a hundredth of a pixel for rounding, and also works inside testing::Optional.
MATCHER_P(IsAt, expected, "") { return Length(arg - expected) < 0.01f; }

constexpr ZVQuad kSquare = ZVRect{0, 0, 10, 10}.Corners();
constexpr ZVQuad kSquareAnticlockwise{kSquare[3], kSquare[2], kSquare[1], kSquare[0]};

TEST(Geometry, AnglesDifferTheShortWayRound) {
    // Lines without direction repeat after half a turn, so 0.1 and pi - 0.1 are only 0.2 apart.
    // The next check drops two full turns and leaves 0.3.
    EXPECT_NEAR(ZVMinAnglesDifferencePi(0.1f, kPi - 0.1f), 0.2f, 1e-5);
    EXPECT_NEAR(ZVMinAnglesDifference2Pi(-0.1f, 4 * kPi + 0.2f), 0.3f, 1e-5);
    EXPECT_NEAR(ZVCalculateAngle({5, 0}, {0, 0}, {-2, -2}), 0.75f * kPi, 1e-5);
    // On a circle of 52 values, the way from 51 to 1 passes 0 and takes 2 steps.
    EXPECT_EQ(ZVCircularDifference(51, 1, 52), 2);
}

TEST(Geometry, LinesCrossWhereSegmentsNeedNot) {
    // The lines meet at (5, 5), beyond the points that define them. The next pair is parallel and
    // gives no value.
    EXPECT_THAT(ZVLineIntersection({0, 0}, {1, 1}, {10, 0}, {9, 1}), testing::Optional(IsAt(ZVPoint{5, 5})));
    EXPECT_FALSE(ZVLineIntersection({0, 0}, {1, 1}, {10, 0}, {12, 2}));
    EXPECT_FALSE(ZVLineSegmentIntersection({0, 0}, {1, 1}, {10, 0}, {0, 10}));
    EXPECT_THAT(ZVLineSegmentIntersection({0, 0}, {8, 8}, {10, 0}, {0, 10}), testing::Optional(IsAt(ZVPoint{5, 5})));
    // The nearest points are the ends (1, 0) and (4, 4), 3 and 4 apart along the axes and so 5 in
    // all.
    EXPECT_FLOAT_EQ(ZVLineSegmentsDistance({0, 0}, {1, 0}, {4, 4}, {4, 9}), 5);
}

TEST(Geometry, CropsSegmentsToQuadsOfEitherWinding) {
    for (const ZVQuad& quad : {kSquare, kSquareAnticlockwise}) {
        ZVPoint from{-5, 0};
        ZVPoint to{15, 10};
        ASSERT_TRUE(ZVCropLineToRect(from, to, quad));
        // The segment rises by half a pixel per pixel, so it enters at x 0 with y 2.5 and leaves
        // at x 10 with y 7.5.
        EXPECT_THAT(from, IsAt(ZVPoint{0, 2.5f}));
        EXPECT_THAT(to, IsAt(ZVPoint{10, 7.5f}));
        // The first start gives a segment that passes just outside the corner (0, 0). A start that
        // is not a number must be refused as well.
        for (ZVPoint outside : {ZVPoint{-5, 4}, ZVPoint{NAN, 4}}) {
            // Declared anew in each round, because the call takes its ends by reference and may
            // move them.
            ZVPoint above{4, -5};
            EXPECT_FALSE(ZVCropLineToRect(outside, above, quad));
        }
    }
}

TEST(Geometry, MeasuresWhatQuadsShare) {
    constexpr ZVQuad kDiamond{{5, -2}, {12, 5}, {5, 12}, {-2, 5}};
    // The diamond cuts a triangle with two sides of 3, an area of 4.5, off each corner of the
    // square, which leaves 82.
    EXPECT_NEAR(IntersectionArea(kDiamond, kSquare), 100 - 4 * 4.5f, 1e-3);
    EXPECT_NEAR(IntersectionArea(kDiamond, kSquareAnticlockwise), 100 - 4 * 4.5f, 1e-3);
    EXPECT_EQ(IntersectionArea(kSquare, ZVQuad{}), 0);
    EXPECT_EQ(IntersectionArea(kSquare + ZVPoint{11, 0}, kSquare), 0);
    EXPECT_EQ(IntersectionArea(kDiamond, ZVRect{10, 10, 2, 2}.Corners()), 0);  // within its box, beyond its side
    EXPECT_NEAR(IntersectionArea(kSquare + ZVPoint{9, 9}, kSquare), 1, 1e-4);
    // A cross has no corner of one arm inside the other.
    EXPECT_TRUE(ZVQuadsOverlap(ZVRect{4, -5, 2, 20}.Corners(), kSquare));
    EXPECT_FALSE(ZVQuadsOverlap(kSquare + ZVPoint{11, 0}, kSquare));
    EXPECT_TRUE(ZVIsClockwise(kSquare));
    EXPECT_FALSE(ZVIsClockwise(kSquareAnticlockwise));
}

TEST(Geometry, ResizesARectangleOfWholePixelsAboutItsCentre) {
    struct Case {
        ZVRectInt rect;
        float factor;
        ZVRectInt resized;
    };
    // In the first row the width grows from 100 to 150, so the left edge moves back by 25, from 10
    // to -15. In the second, 101 * 1.5 = 151.5 becomes 151.
    constexpr Case kCases[] = {
        {{10, 20, 100, 40}, 1.5f, {-15, 10, 150, 60}},
        {{10, 20, 101, 41}, 1.5f, {-15, 10, 151, 61}},  // the sides truncated
        {{10, 20, 100, 40}, 0.5f, {35, 30, 50, 20}},
        {{10, 20, 1, 1}, 0.5f, {10, 20, 1, 1}},  // at least a pixel
    };
    for (const auto& [rect, factor, resized] : kCases) EXPECT_EQ(ZVExpandRectInclusive(rect, factor), resized);
}

TEST(Geometry, EncodesPointsInWholePixels) {
    // Halves round away from zero: 1.5 gives 2 and -2.5 gives -3.
    EXPECT_EQ(ZVEncodeZVPoints(std::array{ZVPoint{1.5f, -2.5f}, ZVPoint{3.4f, 0}}), "[(2,-3),(3,0)]");
}

TEST(Fit, FollowsUprightLinesAndDropsOutliers) {
    std::vector<ZVPoint> points;
    for (const float y : {0.f, 10.f, 20.f, 30.f, 40.f}) points.push_back({3000, y, 2});
    points.push_back({3009, 25, 2});
    // At least 5 points must remain, each within 0.5 of the line. The stray at x 3009 goes, which
    // leaves exactly 5.
    const auto line = ZVLineFromPointsArrayWithCorrection(points, FitAxis::kWidest, 5, 0.5f);
    ASSERT_TRUE(line);
    EXPECT_THAT(line->start, IsAt(ZVPoint{3000, 0}));
    EXPECT_THAT(line->end, IsAt(ZVPoint{3000, 40}));
    EXPECT_EQ(points.size(), 5);
    // Upright points share one x, so y cannot be fitted as a function of it.
    EXPECT_FALSE(ZVLineFromPointsArray(points, FitAxis::kOverX));
    EXPECT_FALSE(ZVLineFromPointsArray({}));
}

// Refits in every round, which is what the fit with outliers does by a quicker road.
std::optional<ZVLine> DropOutliersOneByOne(std::vector<ZVPoint>& points, FitAxis axis, int minPoints,
                                           float maxDistance) {
    // Fits, removes the farthest point and fits again until all lie within maxDistance. It gives
    // no line once fewer than minPoints are left, and the points keep the removals made so far.
    while (std::ssize(points) >= minPoints) {
        const auto line = ZVLineFromPointsArrayWeight(points, axis);
        if (!line) return std::nullopt;
        const auto distance = [&line](ZVPoint p) { return ZVPointDistanceFromLine(p, line->start, line->end); };
        // Takes the first of equally distant points, so on a tie the order of the points decides
        // which one goes.
        const auto farthest = std::ranges::max_element(points, {}, distance);
        if (distance(*farthest) <= maxDistance) return line;
        points.erase(farthest);
    }
    return std::nullopt;
}

// Edges of every direction with stray points among them, some on whole pixels where distances tie.
TEST(Fit, DropsTheSameOutliersAsRefittingEveryRound) {
    // The fixed seed makes each run use the same points.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int count = 3 + static_cast<int>(unit(random) * 200);
        const float angle = unit(random) * 2 * kPi;
        const ZVPoint direction{std::cos(angle), std::sin(angle)};
        const ZVPoint origin{unit(random) * 1000, unit(random) * 1000};
        const bool wholePixels = round % 3 == 0;
        std::vector<ZVPoint> points;
        for (int i = 0; i < count; ++i) {
            const bool stray = unit(random) < 0.3f;
            // Points lie up to 300 along the edge. Strays are up to 20 pixels off it, the rest at
            // most 0.75, which is within the limit of 1 used below.
            ZVPoint p = origin + direction * (unit(random) * 300) +
                        Perpendicular(direction) * ((unit(random) - 0.5f) * (stray ? 40.f : 1.5f));
            if (wholePixels) p = {std::round(p.x), std::round(p.y)};
            // Even rounds weigh all points alike; odd ones use weights from 0.5 to 1.5.
            p.weight = round % 2 == 0 ? 1 : 0.5f + unit(random);
            points.push_back(p);
        }
        for (const FitAxis axis : {FitAxis::kWidest, FitAxis::kOverX}) {
            std::vector<ZVPoint> quick = points;
            std::vector<ZVPoint> slow = points;
            const int minPoints = count / 2;
            const auto fitted = ZVLineFromPointsArrayWithCorrection(quick, axis, minPoints, 1.f);
            const auto expected = DropOutliersOneByOne(slow, axis, minPoints, 1.f);
            ASSERT_EQ(fitted.has_value(), expected.has_value());
            ASSERT_EQ(quick.size(), slow.size());
            // The survivors must match in order too, and this is checked even when neither fit
            // found a line.
            for (std::size_t i = 0; i < quick.size(); ++i) ASSERT_EQ(quick[i], slow[i]);
            if (!fitted) continue;
            // Compared exactly, so a quicker fit has to reach the same floating-point values and
            // not merely close ones.
            EXPECT_EQ(fitted->start, expected->start);
            EXPECT_EQ(fitted->end, expected->end);
            EXPECT_EQ(fitted->slope, expected->slope);
            EXPECT_EQ(fitted->overY, expected->overY);
        }
    }
}

TEST(Fit, CurvesPredictBeyondTheirPoints) {
    const auto sampled = [](auto curve) {
        std::vector<ZVPoint> points(12);
        for (int x = 0; x < 12; ++x) points[x] = {static_cast<float>(x), static_cast<float>(curve(x))};
        return points;
    };
    // The samples cover x from 0 to 11, so 20 lies well beyond them: 0.5 * 400 - 20 + 7 = 187.
    EXPECT_NEAR(ZVQuadraticLineFromPointsArray(sampled([](int x) { return 0.5 * x * x - x + 7; }))(20), 187, 0.01);
    EXPECT_NEAR(ZVExponentialLineFromPointsArray(sampled([](int x) { return 5 + 30 * std::exp(0.1 * x); }))(15), 139.45,
                0.1);
    // A straight line has no curvature for the exponential to follow, yet the fit must still
    // predict 5 + 3 * 15 = 50.
    EXPECT_NEAR(ZVExponentialLineFromPointsArray(sampled([](int x) { return 5 + 3 * x; }))(15), 50, 0.01);
}

TEST(Transform, MapsCornersAndDiagonalsAndInverts) {
    constexpr ZVQuad kSeen{{1000, 500}, {1300, 540}, {1260, 760}, {990, 900}};
    const auto transform = quadrilateralToQuadrilateral(kSquare, kSeen);
    for (int i = 0; i < 4; ++i) {
        EXPECT_THAT(transform(kSquare[i]), IsAt(kSeen[i]));
        EXPECT_THAT(inverseMatix(transform)(kSeen[i]), IsAt(kSquare[i]));
    }
    // A perspective map keeps lines straight, so the centre of the square must land where the
    // diagonals of the seen quad cross. Matching the four corners alone would not show this.
    EXPECT_THAT(ZVLineIntersection(kSeen[0], kSeen[2], kSeen[1], kSeen[3]),
                testing::Optional(IsAt(transform(ZVPoint{5, 5}))));
    EXPECT_FALSE(transform.IsDegenerate());
    // Four corners on one line span no area, so no usable map exists.
    EXPECT_TRUE(quadrilateralToQuadrilateral({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, kSeen).IsDegenerate());
}

}  // namespace
}  // namespace NSZentrova
