#include "imaging/scan_line.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>

namespace NSZentrova {
namespace {

using testing::ElementsAre;
using testing::FloatNear;

// Paper of grey 200 with bars of grey 40 in columns 10-13 and 20-29.
ZVImage TwoBars() {
    ZVImage image = ZVImage::Filled(50, 9, 200);
    ZVFillRectFast(image, 40, {10, 0, 4, 9});
    ZVFillRectFast(image, 40, {20, 0, 10, 9});
    return image;
}

auto About(float value) { return FloatNear(value, 0.01f); }

TEST(ScanLine, SmoothingTakesTheMeanRoundedDownWithTheEndsRepeated) {
    std::mt19937 random(7);
    std::vector<uint8_t> samples(300);
    for (uint8_t& sample : samples) sample = random() % 2 == 0 ? 255 : random() % 256;
    for (const int window : {1, 3, 7, 31, 255, 601}) {
        std::vector<uint8_t> smoothed(samples.size());
        ZVSmoothPixels(samples, smoothed, window);
        for (int i = 0; i < std::ssize(samples); ++i) {
            int sum = 0;
            for (int j = i - window / 2; j <= i + window / 2; ++j) sum += samples[std::clamp(j, 0, 299)];
            ASSERT_EQ(smoothed[i], sum / window) << i << " in a window of " << window;
        }
    }
}

TEST(ScanLine, PlacesEdgesBetweenSamplesByTheThreshold) {
    ScanLine line(TwoBars(), {2, 4}, {42, 4}, 0.5f);
    EXPECT_EQ(line.threshold(), 120);
    ASSERT_EQ(line.GetElementsByThreshold(120), 5);
    EXPECT_THAT(line.elements().widths(), ElementsAre(About(15), About(8), About(12), About(20), About(24)));
    EXPECT_TRUE(line.elements().IsDark(1));
    EXPECT_THAT(line.elements().Point(3).x, About(19.5f));
    EXPECT_THAT(line.elements().Point(5).x, About(42));
    EXPECT_EQ(line.ZVGetClosestElementIndexFromLine({17, 0}, {19, 8}), 3);

    ASSERT_EQ(line.GetElementsByThreshold(80), 5);
    EXPECT_THAT(line.elements().widths()[1], About(7));
    EXPECT_EQ(line.GetElementsByThreshold(230.1f), 0);
    EXPECT_EQ(line.elements().threshold(), 80);
    EXPECT_EQ(line.GetElementsByThreshold(100, 2), 3);
    ASSERT_EQ(line.GetElementsByThreshold(120, 0, 2), 5);
    EXPECT_THAT(line.elements().widths()[1], About(12));
}

TEST(ScanLine, CropsToTheImageAndForgetsItsRunsWhenReused) {
    const ZVImage image = TwoBars();
    ScanLine line(image, {-100, 4}, {100, 4}, 1);
    EXPECT_THAT(line.length(), About(47));
    EXPECT_EQ(line.GetElementsByThreshold(120), 5);
    ASSERT_TRUE(line.Construct(image, {16, 4}, {2, 4}, 0));
    EXPECT_EQ(line.GetElementsByThreshold(120), 3);

    for (const ZVPoint to : {ZVPoint{4.9f, 4}, ZVPoint{2, -50}, ZVPoint{NAN, 4}, ZVPoint{INFINITY, 4}}) {
        EXPECT_FALSE(line.Construct(image, {2, 3.9f}, to, 1)) << to.x << "," << to.y;
        EXPECT_EQ(line.GetElementsByThreshold(120), 0);
    }
    EXPECT_FALSE(line.Construct(ZVImage::Filled(1, 1, 0), {-9, 0}, {9, 0}, 1));
    EXPECT_FALSE(line.ConstructQuick(image, {0, 4}, {40, 4}, 3));
}

TEST(ScanLine, SharpeningRecoversAFaintBar) {
    ZVImage image = ZVImage::Filled(40, 5, 180);
    for (int x = 0; x < image.width; ++x)
        ZVFillRectFast(image, 180 - 60 * std::exp(-(x - 20) * (x - 20) / 8.f), {x, 0, 1, 5});
    for (const float step : {0.5f, 1.f}) {
        EXPECT_EQ(ScanLine(image, {2, 2}, {37, 2}, step).GetElementsByThreshold(110), 1);
        EXPECT_EQ(ScanLine(image, {2, 2}, {37, 2}, step, true).GetElementsByThreshold(110), 3);
    }
}

// A symbol printed up to the picture's edge, its first bar half in the edge column: beyond the edge the line reads on
// as paper, and at either step, sharpened or not, it sees just that bar and the one after it, the first as wide as
// the picture shows it. Nearest pixels by the edge made a step there on which sharpening rang into a bar and a space.
TEST(ScanLine, ReadsOnAsPaperBeyondThePicturesEdgeWithoutFalseRuns) {
    ZVImage image = ZVImage::Filled(30, 9, 200);
    ZVFillRectFast(image, 40, {0, 0, 4, 9});
    ZVFillRectFast(image, 120, {0, 0, 1, 9});
    ZVFillRectFast(image, 40, {8, 0, 4, 9});
    for (const float step : {0.5f, 1.f})
        for (const bool sharpen : {false, true}) {
            ScanLine line;
            ASSERT_TRUE(line.Construct(image, {-12, 4}, {20, 4.2f}, step, sharpen, {.imageEdge = true}));
            ASSERT_EQ(line.GetElementsByThreshold(120), 5) << step << (sharpen ? " sharpened" : "");
            EXPECT_NEAR(line.elements().widths()[1] * step, 3.5f, 0.6f) << step << (sharpen ? " sharpened" : "");
        }
}

// However soon the line ends, the paper beyond the picture's edge is wider than any quiet zone; paper inside the
// picture, or beyond the end of a line that was only cropped to the image, is as wide as the line shows it.
TEST(ScanLine, PaperBeyondThePicturesEdgeOutlastsAnyQuietZone) {
    constexpr float kWiderThanAnyQuietZone = 1000;
    const ZVImage image = TwoBars();
    ScanLine line;
    ASSERT_TRUE(line.Construct(image, {2, 4}, {52, 4}, 0.5f, false, {.imageEdge = true}));
    ASSERT_EQ(line.GetElementsByThreshold(120), 5);
    EXPECT_THAT(line.elements().widths()[0], About(15));
    EXPECT_GT(line.elements().widths()[4], kWiderThanAnyQuietZone);
    ASSERT_TRUE(line.Construct(image, {-4, 4}, {40, 4}, 0.5f, false, {.imageEdge = true}));
    ASSERT_EQ(line.GetElementsByThreshold(120), 5);
    EXPECT_GT(line.elements().widths()[0], kWiderThanAnyQuietZone);
    EXPECT_THAT(line.elements().widths()[4], About(20));
    ASSERT_TRUE(line.Construct(image, {2, 4}, {52, 4}, 0.5f));
    ASSERT_EQ(line.GetElementsByThreshold(120), 5);
    EXPECT_LT(line.elements().widths()[4], 50);
}

TEST(ScanLine, DilationIsTheMinimumOfEveryWindow) {
    std::mt19937 random(1);
    for (const int size : {1, 2, 7, 8, 30})
        for (const int radius : {0, 1, 3, 10}) {
            std::vector<uint8_t> source(size), dilated(size);
            std::ranges::generate(source, random);
            dilatePixels(source, radius, dilated);
            for (int i = 0; i < size; ++i)
                ASSERT_EQ(dilated[i], *std::min_element(source.begin() + std::max(i - radius, 0),
                                                        source.begin() + std::min(i + radius + 1, size)));
        }
}

// The window may rule a threshold out only where no run of the colour begins near the point: on lines at many angles
// and steps across random bars, sharpened and dilated, every run's edge at every threshold is looked for from points up
// to the distance away, along the line and aslant.
TEST(ScanLine, EdgeWindowFindsEveryRunThatBeginsNearThePoint) {
    std::mt19937 random(3);
    ZVImage image = ZVImage::Filled(80, 80, 0);
    for (uint8_t& pixel : std::span(image.pixels, static_cast<size_t>(image.width) * image.height))
        pixel = static_cast<uint8_t>(random() % 256);
    for (int column = 0; column < image.width; column += 1 + static_cast<int>(random() % 4))
        ZVFillRectFast(image, static_cast<uint8_t>(random() % 256),
                       {column, 0, 1 + static_cast<int>(random() % 3), 80});
    constexpr float kDistance = 2;
    std::uniform_real_distribution<float> share(-1, 1);
    ScanLine line;
    for (int trial = 0; trial < 60; ++trial) {
        const ZVPoint from{5 + 10 * share(random), 40 + 30 * share(random)};
        const ZVPoint to{75 + 4 * share(random), 40 + 30 * share(random)};
        const float step = trial % 3 == 0 ? 1 : 0.5f;
        const int dilation = trial % 4 == 0 ? 1 : 0;
        ASSERT_TRUE(line.Construct(image, from, to, step, trial % 2 == 0));
        const ZVPoint along = Normalized(line.sampleStep());
        for (int threshold = ScanLine::kMinThreshold; threshold <= ScanLine::kMaxThreshold; threshold += 5) {
            const int runs = line.GetElementsByThreshold(static_cast<float>(threshold), 0, dilation);
            for (int run = 1; run < runs; ++run) {
                const ZVPoint edge = line.elements().Point(run);
                const bool dark = line.elements().IsDark(run);
                for (const ZVPoint offset : {along * kDistance * 0.999f, along * -kDistance * 0.999f,
                                             Perpendicular(along) * kDistance * 0.7f + along * kDistance * 0.7f,
                                             ZVPoint{share(random), share(random)}}) {
                    const EdgeWindow window(line, edge + offset, kDistance, dilation);
                    ASSERT_TRUE(window.MayBeginRun(static_cast<float>(threshold), dark))
                        << "trial " << trial << ", threshold " << threshold << ", run " << run;
                }
            }
        }
    }
}

}  // namespace
}  // namespace NSZentrova
