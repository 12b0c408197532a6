/*
 * Cuts regions out of a picture with four plain quarters, so that the values at the corners of the
 * output tell which way it was turned. Warping is tested for its output size and its turns,
 * cropping for levelling and margin, and both for input that must give no image.
 */
#include <gmock/gmock.h>

#include <limits>

#include "zentrova/zentrova.h"

namespace ZentrovaCore {
namespace {

using testing::ElementsAre;

// 1000 x 500, with its quarters 10, 20, 30 and 40 clockwise from the top left.
Bitmap Quarters() {
    // One byte per pixel, row by row: (600, 100) lies at the upper right and gets 20.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) pixels.push_back(y < 250 ? (x < 500 ? 10 : 20) : (x < 500 ? 40 : 30));
    return iZentrova::UIImageFromPixels(pixels, 1000, 500);
}

std::vector<int> CornerValues(const std::optional<Bitmap>& image) {
    // value() throws when there is no image, which fails the test before the unchecked accesses
    // below.
    const int right = image.value().width() - 1;
    const int bottom = image->height() - 1;
    return {*image->pixelAt(0, 0), *image->pixelAt(right, 0), *image->pixelAt(right, bottom),
            *image->pixelAt(0, bottom)};
}

// Both are centred on (500, 250), where the quarters meet, so each corner falls into a different
// quarter.
constexpr Quad kWide = Rect{300, 150, 400, 200}.corners();
constexpr Quad kTall = Rect{450, 100, 100, 300}.corners();

TEST(Warp, ChoosesTheOutputSize) {
    struct Case {
        Quad quad;
        Size requested;
        double aspectRatio;
        double margin;
        Size expected;
    };
    // A ratio below 1 multiplies and one above 1 divides: 400 x 0.4 = 160, and 300 / 1.5 = 200.
    // With both sides requested, the ratio has no effect. A side left at 0 follows from the quad,
    // so 50 high gives 100 wide. A margin of 0.5 makes 400 into 600, and 7 counts as 1, giving
    // 800.
    const Case cases[] = {
        {kWide, {}, 0, 0, {400, 200}},
        {kWide, {}, 0.4, 0, {400, 160}},
        {kWide, {}, 0.5, 0, {400, 200}},
        {kWide, {300, 0}, 1.5, 0, {300, 200}},
        {kWide, {0, 50}, 0, 0, {100, 50}},
        {kWide, {30, 70}, 2, 0, {30, 70}},
        {kWide, {}, 0, 0.5, {600, 300}},
        {kWide, {}, 0, 7, {800, 400}},
        {Rect{0.1, 0.2, 0.8, 0.6}.corners(), {}, 0, 0, {800, 300}},  // fractions
        {Rect{-100, 100, 300, 100}.corners(), {}, 0, 0, {200, 50}},  // partly outside
        {Rect{2000, 100, 80, 40}.corners(), {}, 0, 0, {80, 40}},     // wholly outside
    };
    const Bitmap image = Quarters();
    // By reference, so that the address minus the start of the array gives the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(
            iZentrova::WarpUIImageFromLocation(image, c.quad, c.requested, c.aspectRatio, 0, c.margin).value().size(),
            c.expected)
            << &c - cases;
}

TEST(Warp, TurnsAsAsked) {
    const Bitmap image = Quarters();
    const auto corners = [&](const Quad& quad, int shift, bool landscape) {
        return CornerValues(iZentrova::WarpUIImageFromLocation(image, quad, {}, 0, shift, 0, landscape));
    };
    EXPECT_THAT(corners({{{350, 100}, {600, 180}, {700, 350}, {200, 400}}}, 0, false), ElementsAre(10, 20, 30, 40));
    // The shift picks the corner of the quad that becomes the top left: 1 starts at the second, -1
    // at the last.
    EXPECT_THAT(corners(kWide, 1, false), ElementsAre(20, 30, 40, 10));
    EXPECT_THAT(corners(kWide, -1, false), ElementsAre(40, 10, 20, 30));
    // Landscape turns a tall quad by one corner and leaves a wide one as it is.
    EXPECT_THAT(corners(kTall, 0, true), ElementsAre(20, 30, 40, 10));
    EXPECT_THAT(corners(kWide, 0, true), ElementsAre(10, 20, 30, 40));
}

TEST(Crop, LevelsTheTopEdgeAndAddsTheMargin) {
    // The quad starts at its top right corner, so its first edge, 300 long, becomes the top. The
    // margin is 10 percent of 300 on each side, which makes 300 x 100 into 360 x 160.
    const auto crop = iZentrova::UIImageFromLocation(Quarters(), {kTall[1], kTall[2], kTall[3], kTall[0]}, 10);
    EXPECT_EQ(crop.value().size(), (Size{360, 160}));
    EXPECT_THAT(CornerValues(crop), ElementsAre(20, 30, 40, 10));
    // Whole pixels cover a crop that ends within one.
    const Quad uneven{{{10, 10}, {110.3, 10}, {110.3, 60.2}, {10, 60.2}}};
    EXPECT_EQ(iZentrova::UIImageFromLocation(Quarters(), uneven, 0).value().size(), (Size{101, 51}));
}

TEST(WarpAndCrop, GiveNoneForImpossibleInput) {
    const Bitmap image = Quarters();
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        // The bad number stands once as an x and once as a y. 1e300 is finite, so testing for
        // finite values alone would let it through.
        const Quad quad{{{bad, 10}, {90, bad}, {90, 90}, {10, 90}}};
        EXPECT_FALSE(iZentrova::WarpUIImageFromLocation(image, quad)) << bad;
        EXPECT_FALSE(iZentrova::UIImageFromLocation(image, quad, 0)) << bad;
    }
    EXPECT_FALSE(iZentrova::WarpUIImageFromLocation({}, kWide));
    EXPECT_FALSE(iZentrova::WarpUIImageFromLocation(image, kWide, {1e6, 1e6}));
}

}  // namespace
}  // namespace ZentrovaCore
