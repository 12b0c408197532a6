/*
 * Pins down how image sampling, colour conversion and percent rectangles behave at and beyond
 * their limits.
 */
#include "foundation/image.h"

#include <gmock/gmock.h>

namespace NSZentrova {
namespace {

TEST(Image, InterpolatesAnywhereWithoutLeavingItsPixels) {
    const std::vector<uint8_t> pixels{0, 100, 50, 250};
    const ZVImage image = ZVImage::Borrow(pixels.data(), 2, 2);
    EXPECT_FLOAT_EQ(Bilinear(image, {0.5f, 0.5f}), 100);
    EXPECT_FLOAT_EQ(Bilinear(image, {1, 1}), 250);
    // Coordinates outside clamp to the border, here the top right pixel; below, NaN counts as 0
    // and infinity as the last row.
    EXPECT_FLOAT_EQ(Bilinear(image, {1e30f, -4}), 100);
    EXPECT_FLOAT_EQ(Bilinear(image, {NAN, INFINITY}), 50);
}

TEST(Image, ExpandsColourIntoPaddedGrey) {
    const std::vector<uint8_t> bgra{9, 9, 9, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    ZVImage grey(3, 2);
    ZVExpandImage(ZVImage::Borrow(bgra.data(), 3, 1, ZVColorFormat::kBGRA), {1, 0, 2, 1}, grey);
    // Alpha plays no part, and the padding column and row repeat the last content.
    EXPECT_THAT(std::vector(grey.pixels, grey.pixels + 6), testing::ElementsAre(77, 255, 255, 77, 255, 255));
    EXPECT_EQ(grey.contentWidth, 2);
    EXPECT_EQ(grey.contentHeight, 1);
}

TEST(Image, ClipsPercentRectangles) {
    const ZVImage image(200, 100);
    // A left edge of 50 plus the full 200 would end at 250, so the width is cut to 150.
    EXPECT_EQ(PercentOfImage({25, 50, 100, 10}, image), (ZVRectInt{50, 50, 150, 10}));
    EXPECT_TRUE(PercentOfImage({50, 50, -10, 10}, image).Empty());
    EXPECT_TRUE(PercentOfImage({NAN, 0, 10, 10}, image).Empty());
}

}  // namespace
}  // namespace NSZentrova
