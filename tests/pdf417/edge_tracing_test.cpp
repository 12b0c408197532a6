#include "pdf417/prelocation/edge_tracing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "imaging/kernels/kernels.h"

namespace NSZentrova::pdf417 {
namespace {

constexpr uint8_t kPaper = 220;
constexpr uint8_t kInk = 40;
constexpr float kMinLength = 10;

// A grey picture with its gradient images.
struct Picture {
    ZVImage grey, angles, magnitudes;

    Picture(int width, int height, const std::function<bool(ZVPoint)>& isInk) {
        grey.Reset(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) grey.At(x, y) = isInk(ToPoint({x, y})) ? kInk : kPaper;
        ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(grey, angles, magnitudes);
    }

    MagnitudeLines Trace(const ZVRegion& region, int probes) const {
        return ZVFindNormalLines({grey, angles, magnitudes}, region, probes, kMinLength);
    }
};

ZVRegion Upright(const ZVImage& image) {
    return {.corners = ZVRect{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)}.Corners(),
            .angle = kPi / 2};
}

float Top(const Segment& line) { return std::min(line.start.y, line.end.y); }
float Bottom(const Segment& line) { return std::max(line.start.y, line.end.y); }

// An upright bar that reaches from `top` down to the picture's last row, crossed by one probe in the middle.
TEST(Pdf417EdgeTracing, BridgesOneMissedStepAndEndsAtTwo) {
    constexpr int kWidth = 100, kHeight = 120, kGapTop = 30;
    const auto bar = [](ZVPoint p) { return p.x >= 40 && p.x < 50 && p.y >= 5; };
    for (const int gapRows : {0, 2, 4}) {
        Picture picture(kWidth, kHeight, bar);
        for (int y = kGapTop; y < kGapTop + gapRows; ++y) std::fill_n(picture.magnitudes.Row(y), kWidth, 0);
        const MagnitudeLines lines = picture.Trace(Upright(picture.grey), 1);
        ASSERT_EQ(lines.size(), 2) << gapRows;
        for (const ZVMagnitudeLine& line : lines) {
            // A step is two pixels long: a gap of two rows is one missed step, one of four two in a row.
            if (gapRows < 4)
                EXPECT_LT(Top(line), kGapTop) << gapRows;
            else
                EXPECT_GE(Top(line), kGapTop + gapRows - 1) << gapRows;
            // Traces keep three pixels from the picture's edge.
            EXPECT_GE(Top(line), 3);
            EXPECT_LT(Bottom(line), kHeight - 3);
            EXPECT_GT(Bottom(line), kHeight - 6);
            EXPECT_FLOAT_EQ(line.weight, line.length);
        }
    }
    EXPECT_TRUE(Picture(kWidth, kHeight, bar).Trace(Upright(Picture(kWidth, kHeight, bar).grey), 0).empty());
}

// Bars a little off the level, crossed from top to bottom by probes that lean slightly right. The polarity of every
// line traced on their stepped edges tells which way the grey falls along the probes, whatever the bin of the edge.
TEST(Pdf417EdgeTracing, GivesEveryEdgeThePolarityOfItsFallAlongTheProbes) {
    constexpr int kWidth = 200, kHeight = 160;
    const auto bars = [](ZVPoint p) {
        const float tilt = std::tan(5 * kPi / 180);
        const float first = 40 + (p.x - 100) * tilt;    // rising to the left
        const float second = 110 - (p.x - 100) * tilt;  // and to the right
        return std::abs(p.y - first) < 6 || std::abs(p.y - second) < 6;
    };
    const Picture picture(kWidth, kHeight, bars);
    const ZVRegion region{.corners = {ZVPoint{20, 0}, ZVPoint{21, kHeight}, ZVPoint{181, kHeight}, ZVPoint{180, 0}},
                          .angle = 0};
    const MagnitudeLines lines = picture.Trace(region, 3);
    ASSERT_GE(lines.size(), 4);
    for (const ZVMagnitudeLine& line : lines) {
        const ZVPoint across = Normalized(ZVPoint{1, kHeight});
        const ZVPoint middle = line.Middle();
        const bool fallsAlongProbes = picture.grey.At(Round(middle.x - 3 * across.x), Round(middle.y - 3 * across.y)) >
                                      picture.grey.At(Round(middle.x + 3 * across.x), Round(middle.y + 3 * across.y));
        EXPECT_EQ(line.polarity, fallsAlongProbes) << middle.x << ", " << middle.y;
    }
}

// Gradient images made by hand: every pixel is strong, and all have the direction 30 degrees below the x axis, which is
// that of the edge. The bars' angle goes to whole bins of 5 degrees toward zero: just below a half-turn it is the bin
// below the last and accepts the edge, five bins off; just below zero it is the last bin and one further off.
TEST(Pdf417EdgeTracing, SeedsAtEdgesWithinFiveBinsOfTheBarsTakenTowardZero) {
    constexpr int kSize = 100;
    const ZVPoint along{std::cos(kPi / 6), std::sin(kPi / 6)};
    ZVImage grey(kSize, kSize), angles(kSize, kSize), magnitudes(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) grey.At(x, y) = Cross(along, ToPoint({x - 50, y - 50})) > 0 ? kInk : kPaper;
    std::ranges::fill(angles.Bytes(), 35 - 6);
    std::ranges::fill(magnitudes.Bytes(), 255);
    const EdgeImages images{grey, angles, magnitudes};
    const ZVQuad corners = ZVRect{0, 0, kSize, kSize}.Corners();

    const MagnitudeLines nearHalfTurn = ZVFindNormalLines(images, {.corners = corners, .angle = kPi - 0.1f}, 1, 10);
    ASSERT_FALSE(nearHalfTurn.empty());
    EXPECT_NEAR(std::abs(Cross(nearHalfTurn.front().direction, along)), 0, 0.05);
    EXPECT_TRUE(ZVFindNormalLines(images, {.corners = corners, .angle = -0.1f}, 1, 10).empty());
}

}  // namespace
}  // namespace NSZentrova::pdf417
