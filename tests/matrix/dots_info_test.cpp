#include "matrix/dots/dots_info.h"

#include <gmock/gmock.h>

#include <thread>

#include "foundation/geometry.h"
#include "matrix/dotcode/dot_block.h"

namespace NSZentrova {
namespace {

// Dots of a checkerboard, as DotCode sets them: the nearest neighbours are diagonal, `pitch` * sqrt 2 apart.
ZVImage Lattice(int side, float pitch, float degrees) {
    ZVImage image = ZVImage::Filled(side, side, 230);
    const ZVPoint across = Direction(degrees * kPi / 180) * pitch;
    const ZVPoint down = Perpendicular(across);
    const ZVPoint middle{side / 2.f, side / 2.f};
    for (int i = -side; i <= side; ++i)
        for (int j = -side; j <= side; ++j)
            if ((i + j) % 2 == 0)
                if (const ZVPoint at = middle + across * i + down * j; ZVIsPointInsideImage(at, image, 2))
                    dotcode::StampDisc(image, Round(at), 3, false);
    return image;
}

TEST(DotsInfo, FindsBothDirectionsOfALattice) {
    constexpr float kPitch = 5;
    for (const float degrees : {10.f, 25.f, 40.f}) {
        const ZVImage image = Lattice(160, kPitch, degrees);
        const ZVDotsInfo info = ZVFFTGetDotsInfo(image, {80, 80}, 128, 1);
        ASSERT_TRUE(info.valid) << degrees;
        EXPECT_NEAR(info.period1, kPitch * std::numbers::sqrt2_v<float>, 0.4f) << degrees;
        EXPECT_NEAR(info.period2, kPitch * std::numbers::sqrt2_v<float>, 0.4f) << degrees;
        EXPECT_NEAR(info.angleDifference, kPi / 2, 0.1f) << degrees;
        // The rows of dots run along the diagonals of the grid.
        const float diagonal = (degrees + 45) * kPi / 180;
        EXPECT_LT(
            std::min(ZVMinAnglesDifferencePi(info.angle1, diagonal), ZVMinAnglesDifferencePi(info.angle2, diagonal)),
            0.1f)
            << degrees;
    }
}

TEST(DotsInfo, LeavesOutWhatItCannotAnalyse) {
    const ZVImage image = Lattice(160, 5, 20);
    EXPECT_FALSE(ZVFFTGetDotsInfo(image, {80, 80}, 8, 1).valid);   // all in the discarded middle
    EXPECT_FALSE(ZVFFTGetDotsInfo(image, {20, 80}, 64, 1).valid);  // not inside the image
    EXPECT_FALSE(ZVFFTGetDotsInfo(image, {80, 80}, 60, 1).valid);  // not a window size
    EXPECT_FALSE(ZVFFTGetDotsInfo(ZVImage::Filled(64, 64, 90), {32, 32}, 64, 1).valid);

    ZVRegion small{.corners = ZVRect{10, 10, 23, 100}.Corners(), .angle = 1};
    EXPECT_FALSE(ZVGetRegionDotsInfo(small, image).valid);
    EXPECT_EQ(small.angle, 1);
    ZVRegion atBorder{.corners = ZVRect{-60, 0, 120, 160}.Corners(), .angle = 1};  // its window starts at x = -32
    EXPECT_FALSE(ZVGetRegionDotsInfo(atBorder, image).valid);
    EXPECT_EQ(atBorder.angle, 0);
    ZVRegion whole{.corners = ZVRect{0, 0, 159, 159}.Corners()};
    EXPECT_TRUE(ZVGetRegionDotsInfo(whole, image).valid);
    EXPECT_EQ(whole.angle, -ZVFFTGetDotsInfo(image, {79, 79}, 64, 1).angle1);
}

// Upright print puts its power on the axes, which a small weight keeps from winning.
TEST(DotsInfo, WeighsTheAxesDown) {
    const ZVImage image = Lattice(160, 5, 45);  // rows of dots along the axes
    const ZVDotsInfo even = ZVFFTGetDotsInfo(image, {80, 80}, 64, 1);
    const ZVDotsInfo weighed = ZVFFTGetDotsInfo(image, {80, 80}, 64, 0.1f);
    ASSERT_TRUE(even.valid && weighed.valid);
    const auto offAxes = [](float angle) { return std::min(std::abs(angle), kPi / 2 - std::abs(angle)); };
    EXPECT_LT(offAxes(even.angle1), 0.01f);
    EXPECT_LT(offAxes(even.angle2), 0.01f);
    EXPECT_GT(offAxes(weighed.angle1), 0.1f);
}

// A spectrum whose only power lies above the horizontal axis has no second peak: it stands at the cell (-1, -1).
TEST(DotsInfo, PutsAMissingSecondPeakAtTheCellBeforeTheSpectrum) {
    constexpr int kSize = 32, kHalf = kSize / 2;
    std::vector<float> spectrum(kSize * kSize, 0.f);
    spectrum[10 * kSize + 12] = 400;  // fx = 4, fy = 6
    const ZVDotsInfo info = ZVFFTGetDotsInfo(spectrum, kSize, 1);
    ASSERT_TRUE(info.valid);
    EXPECT_FLOAT_EQ(info.angle1, std::atan2(6.f, 4.f));
    EXPECT_FLOAT_EQ(info.period1, kSize / std::hypot(6.f, 4.f));
    EXPECT_FLOAT_EQ(info.strength2, 0);
    EXPECT_FLOAT_EQ(info.angle2, kPi / 4);
    EXPECT_FLOAT_EQ(info.period2, kSize / (std::numbers::sqrt2_v<float> * (kHalf + 1)));
    EXPECT_FLOAT_EQ(info.angleDifference, ZVMinAnglesDifferencePi(info.angle1, kPi / 4));
}

// The transforms are made once and shared by every thread.
TEST(DotsInfo, GivesTheSameResultOnEveryThread) {
    const ZVImage image = Lattice(160, 4, 30);
    std::vector<ZVDotsInfo> found(8);
    std::vector<std::thread> threads;
    threads.reserve(found.size());
    for (ZVDotsInfo& result : found)
        threads.emplace_back([&image, &result] {
            for (const int size : {32, 64, 96, 128}) result = ZVFFTGetDotsInfo(image, {80, 80}, size, 0.1f);
        });
    for (std::thread& thread : threads) thread.join();
    const ZVDotsInfo expected = ZVFFTGetDotsInfo(image, {80, 80}, 128, 0.1f);
    ASSERT_TRUE(expected.valid);
    for (const ZVDotsInfo& info : found) {
        EXPECT_EQ(info.period1, expected.period1);
        EXPECT_EQ(info.angle1, expected.angle1);
        EXPECT_EQ(info.strength2, expected.strength2);
    }
}

}  // namespace
}  // namespace NSZentrova
