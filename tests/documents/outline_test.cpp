/*
 * Checks the finding of a document's outline on photos with known corners, and the edge and line
 * finders on small drawings whose answer can be worked out by hand. ZVDetectDocumentQuad takes a
 * rough box and the sharpness demanded, and gives back the corners, if it accepts them, together
 * with the quality it measured. A refused outline therefore still tells how sharp it was.
 */
#include "documents/detector/alignment.h"
#include "documents/outline/canny.h"
#include "documents/outline/document_quad.h"
#include "documents/outline/hough.h"
#include "documents/pictures.h"
#include "imaging/filters.h"

namespace NSZentrova::DocumentDetection {
namespace {

TEST(DocumentOutline, IsFoundFromARoughBox) {
    for (const float degrees : {0.f, 33.f, 90.f, 172.f}) {
        const Photo photo(kCard, {.degrees = degrees, .tilt = 0.04f, .frameSize = {1200, 1200}});
        // The shift alone moves the box by about 18, and 8 is the most allowed below, so handing
        // the rough box back would fail: the corners must come from the picture.
        const ZVQuad rough = Inflated(photo.page, 0.92f) + ZVPoint{15, -10};
        const auto outline = ZVDetectDocumentQuad(photo.frame, rough, 0);
        ASSERT_TRUE(outline.corners) << degrees;
        // The detector may start from another corner when the card is turned, so its list is
        // rotated to begin at the one nearest page[0].
        EXPECT_THAT(StartingNearest(*outline.corners, photo.page[0]), IsNear(photo.page, 8)) << degrees;
    }
}

TEST(DocumentOutline, MustHaveTheShapeOfACard) {
    // At a height of 200 the sides are as 1.58, 1 and 2.1 to 1; a bank or identity card is 85.6 by
    // 54 mm, which is 1.585.
    for (const auto& [width, isCard] : {std::pair{316, true}, {200, false}, {420, false}}) {
        ZVImage frame = ZVImage::Filled(640, 480, 50);
        ZVFillRectFast(frame, 200, {110, 140, width, 200});
        const auto outline = ZVDetectDocumentQuad(frame, ToRect({110, 140, width, 200}).Corners(), -1);
        EXPECT_EQ(outline.corners.has_value(), isCard) << width;
        EXPECT_EQ(outline.quality, -1);
        // When there is no outline the loop runs over a default quad, whose corners must not count
        // as valid.
        for (const ZVPoint& corner : outline.corners.value_or(ZVQuad{})) EXPECT_EQ(corner.valid, isCard);
    }
}

TEST(DocumentOutline, IsRefusedWhenBlurredOrOutsideTheFrame) {
    Photo photo(kCard, {});
    const float sharp = ZVDetectDocumentQuad(photo.frame, photo.page, 70).quality;
    EXPECT_GT(sharp, 70);
    EXPECT_EQ(DocumentSharpness(photo.frame, photo.page), sharp);  // what a zone's reading is skipped by
    EXPECT_FALSE(ZVDetectDocumentQuad(photo.frame, photo.page + ZVPoint{5000, 0}, 0).corners);

    // Blurs the photo in place, so the sharp measurements have to come first. The outline is still
    // found when no sharpness is demanded, which shows that the refusal after it comes from the
    // blur and not from lost edges.
    ZVImageProcessing_SW::ApplyGausToImage(photo.frame, photo.frame, 5, 0.001f);
    EXPECT_TRUE(ZVDetectDocumentQuad(photo.frame, photo.page, 0).corners);
    const auto refused = ZVDetectDocumentQuad(photo.frame, photo.page, 70);
    EXPECT_FALSE(refused.corners);
    EXPECT_LT(refused.quality, 70);
    EXPECT_EQ(DocumentSharpness(photo.frame, photo.page), refused.quality);
}

TEST(Canny, KeepsTheStrongestEdgeOfAFaintPicture) {
    ZVImage faint = ZVImage::Filled(20, 20, 100);
    ZVFillRectFast(faint, 104, {10, 0, 10, 20});  // a gradient of 16, which is stretched to exactly 256
    // Unstretched, a gradient of 16 would fall below even the lower threshold of 20. At 256 it
    // passes 60, but would become 0 if it were cut to eight bits.
    const ZVImage edges = ZVCanny::process(faint, 20, 60);
    EXPECT_EQ(edges.At(10, 10), 255);
    EXPECT_EQ(edges.At(12, 10), 0);
}

TEST(Hough, JoinsNearPiecesOfALineInTheExpectedDirectionsOnly) {
    constexpr HoughSteps kCoarse{.rho = 2, .theta = 3 * kRadiansPerDegree};
    // The pieces are level, and directions within 15 degrees of the reference or of its right
    // angle count: 95 is 5 from 90, while 45 is too far from both. A gap of 40 is bridged although
    // maxLineGap is 20, and one of 60 is not. Coarser steps must not change these counts.
    for (const auto& [gap, reference, steps, segments] : {std::tuple{40, 0.f, HoughSteps{}, 1},
                                                          {60, 0.f, HoughSteps{}, 2},
                                                          {40, 95.f, HoughSteps{}, 1},
                                                          {40, 45.f, HoughSteps{}, 0},
                                                          {40, 0.f, kCoarse, 1},
                                                          {60, 0.f, kCoarse, 2},
                                                          {40, 45.f, kCoarse, 0}}) {
        ZVImage edges = ZVImage::Filled(400, 100, 0);
        ZVFillRectFast(edges, 255, {20, 50, 120, 1});
        ZVFillRectFast(edges, 255, {140 + gap, 50, 120, 1});
        const auto found = ZVHoughLinesP(edges, steps, 60, {.minLineLength = 60, .maxLineGap = 20}, {reference, 15});
        ASSERT_EQ(found.size(), segments) << gap << " " << reference << " " << steps.rho;
        for (const LineSeg& segment : found) EXPECT_NEAR(segment.a.y, 50, 1);
    }
}

}  // namespace
}  // namespace NSZentrova::DocumentDetection
