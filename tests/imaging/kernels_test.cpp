// Each kernel against a plain statement of its rule, at sizes that leave vectors part full, on every instruction set
// that this processor has.
#include "imaging/kernels/kernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "imaging/filters.h"
#include "imaging/kernels/cell_sums.h"
#include "imaging/kernels/profiles.h"
#include "imaging/kernels/two_colours.h"

namespace NSZentrova {
namespace {

using namespace ZVImageProcessing_SW_SIMD;

// The seed comes from the size alone, so calls with equal size and range give identical pixels; a
// test that needs two different images has to vary one of them. Both limits are included: 50 and
// 150 draw from 101 greys.
ZVImage Noise(int width, int height, int darkest = 0, int brightest = 255) {
    std::mt19937 random(width * 1000 + height);
    ZVImage image(width, height);
    for (uint8_t& grey : image.Bytes()) grey = darkest + random() % (brightest - darkest + 1);
    return image;
}

// Repeats the border pixels outwards, the rule that the scaling and filter kernels follow at the
// edges.
int Clamped(const ZVImage& image, int x, int y) {
    return image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
}

// Rounds down, so nested means depend on their order: Mean(Mean(1, 2), 3) is 2, but Mean(1,
// Mean(2, 3)) is 1.
int Mean(int a, int b) { return (a + b) / 2; }

// The rule gives the expected grey for a column and row. Pixels are checked from the top row down,
// and the first mismatch ends this helper but not the test that called it.
template <class Rule>
void ExpectPixels(const ZVImage& image, Rule rule) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.At(x, y), rule(x, y)) << x << ',' << y << " of " << image.width << 'x' << image.height;
}

// Repeats its tests on one Highway target at a time; TearDown lifts the limit so that later tests
// choose freely again.
class Kernels : public testing::TestWithParam<int64_t> {
protected:
    // The sizes fall below, on and just past multiples of 8 and 16, so kernels run with no whole
    // vector, with whole ones only, and with a remainder.
    static constexpr ZVPointInt kSizes[] = {{1, 1}, {9, 1}, {15, 9}, {33, 7}, {48, 8}, {131, 21}};

    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};
INSTANTIATE_TEST_SUITE_P(, Kernels, testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const auto& target) { return hwy::TargetName(target.param); });

TEST_P(Kernels, AutoLevelsStretchesOnlyDullImages) {
    const ZVImage dull = Noise(128, 67, 50, 150);
    EXPECT_EQ(GetAutoLevelsData(dull, 250).offset, 50);
    // Greys from 50 to 150 span 100, and 255 / 100 is 2.55.
    EXPECT_FLOAT_EQ(GetAutoLevelsData(dull, 250).scale, 2.55f);
    ZVImage stretched = dull.Clone();
    AutoLevels(stretched, 250);
    // The scale is applied in fixed point: 2.55 * 256 is 652.8, cut to 652. A grey of 100 becomes
    // 50 * 652 >> 8 = 127, and the brightest, 150, ends at 254 rather than 255.
    ExpectPixels(stretched, [&](int x, int y) { return (dull.At(x, y) - 50) * 652 >> 8; });

    // These stay as they are: a range of 250 that already reaches the limit, a flat image whose
    // range of 0 cannot be divided by, and an image with the dull range above but only 9 by 9
    // pixels.
    for (const ZVImage& image : {Noise(128, 67, 2, 252), Noise(128, 3, 9, 9), Noise(9, 9, 50, 150)}) {
        ZVImage copy = image.Clone();
        AutoLevels(copy, 250);
        ExpectPixels(copy, [&](int x, int y) { return image.At(x, y); });
    }
}

TEST_P(Kernels, ScaleDown) {
    for (const auto& [width, height] : kSizes) {
        const ZVImage in = Noise(width, height);
        ZVImage half;
        ScaleDown2x(in, half);
        // An odd last column or row is dropped, so 9 by 1 gives 4 by 0 and 1 by 1 gives an empty
        // image.
        ASSERT_EQ((ZVPointInt{half.width, half.height}), (ZVPointInt{width / 2, height / 2}));
        ExpectPixels(half, [&](int x, int y) {
            const int upper = in.At(2 * x, 2 * y) + in.At(2 * x + 1, 2 * y);
            const int lower = in.At(2 * x, 2 * y + 1) + in.At(2 * x + 1, 2 * y + 1);
            // Whole blocks of 32 input columns round twice, the remaining columns once. For 1, 2
            // above 2, 3 the blocks give Mean(1, 2) = 1, while the remainder gives 8 / 4 = 2. At
            // width 33, output columns 0 to 15 follow the first rule.
            return x < in.width / 32 * 16 ? Mean(upper / 2, lower / 2) : (upper + lower) / 4;
        });
    }
}

TEST_P(Kernels, ScaleUp) {
    for (const auto& [width, height] : kSizes) {
        const ZVImage in = Noise(width, height);
        ZVImage out;
        ScaleUp2x(in, out);
        // Even columns copy a pixel and odd ones take the mean of two neighbours: 10, 20 begins
        // 10, 15, 20.
        const auto doubled = [&](int x, int row) {
            return Mean(Clamped(in, x / 2, row), Clamped(in, (x + 1) / 2, row));
        };
        // Averages a doubled column with the one on its left, so 10, 15, 20 turns into 10, 12, 17.
        const auto smoothed = [&](int x, int row) { return Mean(doubled(x, row), doubled(std::max(x - 1, 0), row)); };
        ExpectPixels(out, [&](int x, int y) {
            const int row = y / 2;
            // The vector part weighs the nearer row three to one against the row above for even y,
            // or below for odd y. At width 33 it covers columns 0 to 61 of 66; at width 1 the
            // bound is -2 and the remaining rules make the whole row.
            if (x < in.width / 8 * 16 - 2)
                return Mean(Mean(smoothed(x, y % 2 ? row + 1 : row - 1), smoothed(x, row)), smoothed(x, row));
            // Here the kernel builds on its own output from the row above. Reading it back is
            // sound because ExpectPixels has already checked that row.
            if (y % 2 == 0) return y == 0 ? doubled(x, row) : Mean(out.At(x, y - 1), doubled(x, row));
            const int four = Clamped(in, x / 2, row) + Clamped(in, (x + 1) / 2, row) + Clamped(in, x / 2, row + 1) +
                             Clamped(in, (x + 1) / 2, row + 1);
            return Mean(doubled(x, row), four / 4);
        });
    }
}

TEST_P(Kernels, RowFilterClampsOvershootInPlace) {
    constexpr std::array kSharpen{-0.75f, -1.125f, 4.75f, -1.125f, -0.75f};
    // The whole-number taps add up to 16, so the shift by 4 leaves flat areas alone: 100 * 16 >> 4
    // is 100. A lone white pixel on black gives 72 * 255 >> 4 = 1147, which has to stop at 255,
    // and its neighbours fall below 0.
    constexpr std::array kTaps{-11, -17, 72, -17, -11};
    for (const auto& size : kSizes) {
        const ZVImage in = Noise(size.x, 1);
        ZVImage out = in.Clone();
        // Input and output are the same row, so the filter must not lose a pixel that later taps
        // still need.
        ASSERT_TRUE(ApplyKernelToBuffer1D_int(out.Bytes(), out.Bytes(), kSharpen));
        ExpectPixels(out, [&](int x, int) {
            int sum = 0;
            for (int k = 0; k < 5; ++k) sum += kTaps[k] * Clamped(in, x + k - 2, 0);
            return std::clamp(sum >> 4, 0, 255);
        });
        // Seventeen taps are too many, which the return value reports.
        EXPECT_FALSE(ApplyKernelToBuffer1D_int(out.Bytes(), out.Bytes(), std::array<float, 17>{}));
    }
}

TEST_P(Kernels, ImageFilterSpreadsRoundingErrorsOverItsTaps) {
    constexpr std::array kKernel{41 / 256.f, 50 / 256.f, 97 / 256.f, 60 / 256.f, 11 / 256.f};
    // Scaled by 256, the kernel adds up to 259, so three taps give up one each: 41, 97 and 11
    // become 40, 96 and 10. With a sum of 256 a flat 200 stays 200; with 259 it would come out as
    // 202.
    constexpr std::array kTaps{40, 50, 96, 60, 10};
    for (const auto& [width, height] : kSizes) {
        const ZVImage in = Noise(width, height);
        ZVImage out = in.Clone();
        ApplyKernelToBuffer(out, out, kKernel);
        const auto weigh = [&](auto sampleAt) {
            int sum = 0;
            for (int k = 0; k < 5; ++k) sum += kTaps[k] * sampleAt(k - 2);
            return sum / 256;
        };
        ExpectPixels(out, [&](int x, int y) {
            // The inner pass runs along the row and the outer one down the column, with a division
            // in both. Swapping them would round other sums and could change the result by a grey
            // level.
            return weigh([&](int dy) { return weigh([&](int dx) { return Clamped(in, x + dx, y + dy); }); });
        });
    }
}

TEST_P(Kernels, Gradients) {
    for (const auto& [width, height] : kSizes) {
        ZVImage in = Noise(width, height);
        for (int y = 0; y < height; ++y) std::fill_n(in.Row(y), width / 3, 90);  // whole vectors without an edge
        ZVImage angles = Noise(width, height);
        ZVImage magnitudes = Noise(width, height);
        CreateAnglesMagnitudesImages(in, angles, magnitudes);
        // Returns no gradient on the border, in the columns and rows that the kernel does not
        // reach, and where the edge is weak. Rows come in blocks of six: a height of 21 is covered
        // from row 1 to 18, and a height of 7 not at all.
        const auto sobel = [&](int x, int y) {
            ZVPointInt g;
            if (y < 1 || y > (in.height - 2) / 6 * 6 || x < 1 || x > std::min(in.width / 16 * 16, in.width - 2))
                return g;
            for (int k = -1; k <= 1; ++k)
                g = g +
                    ZVPointInt{in.At(x + 1, y + k) - in.At(x - 1, y + k), in.At(x + k, y + 1) - in.At(x + k, y - 1)} *
                        (k == 0 ? 2 : 1);
            // A sum of 100 is still no edge; 101 is the weakest that counts and gives a magnitude
            // of 101 * 26 >> 7 = 20.
            return std::abs(g.x) + std::abs(g.y) > 100 ? g : ZVPointInt{};
        };
        ExpectPixels(magnitudes, [&](int x, int y) {
            return std::min(255, (std::abs(sobel(x, y).x) + std::abs(sobel(x, y).y)) * 26 >> 7);
        });
        ExpectPixels(angles, [&](int x, int y) -> int {
            // Half a turn spans all the bins, so opposite directions share one. The added 2 *
            // kAngleBins keeps the number positive before the cast cuts it, and 0.5 turns that cut
            // into rounding; no gradient lands in bin 0.
            const double bins =
                std::atan2(sobel(x, y).x, sobel(x, y).y) * kAngleBins / std::numbers::pi + 2 * kAngleBins + 0.5;
            // Within a hundredth of a bin border either neighbour may be right, so the kernel's
            // own answer is accepted there.
            const bool onBorder = std::abs(bins - std::round(bins)) < 0.01;
            return onBorder ? angles.At(x, y) : static_cast<int>(bins) % kAngleBins;
        });

        // In halves, either way round; a half leaves the other rows alone.
        const ZVImage untouched = Noise(width, height);
        for (const auto& [firstHalf, secondHalf] :
             {std::pair{GradientRows::kEven, GradientRows::kOdd}, std::pair{GradientRows::kOdd, GradientRows::kEven}}) {
            // Starting from noise rather than zeros shows whether the first half writes into rows
            // that belong to the second.
            ZVImage halfAngles = untouched.Clone();
            ZVImage halfMagnitudes = untouched.Clone();
            CreateAnglesMagnitudesImages(in, halfAngles, halfMagnitudes, firstHalf);
            const bool evenFirst = firstHalf == GradientRows::kEven;
            ExpectPixels(halfMagnitudes, [&, columns = width, rows = height](int x, int y) {
                // The first call already clears the border and the part out of reach, whichever
                // half it makes; only inner rows of the other kind keep their noise.
                const bool made = (y % 2 == 0) == evenFirst || x == 0 || x > std::min(columns / 16 * 16, columns - 2) ||
                                  y == 0 || y > (rows - 2) / 6 * 6;
                return made ? magnitudes.At(x, y) : untouched.At(x, y);
            });
            CreateAnglesMagnitudesImages(in, halfAngles, halfMagnitudes, secondHalf);
            EXPECT_TRUE(std::ranges::equal(halfAngles.Bytes(), angles.Bytes()));
            EXPECT_TRUE(std::ranges::equal(halfMagnitudes.Bytes(), magnitudes.Bytes()));
        }
    }
}

// A frame out of time ends its edges above the first row not computed, so that nothing an earlier frame left below
// can be read; the rows above keep theirs, and the edges of the picture are still clear.
TEST_P(Kernels, GradientsOutOfTimeEndAboveTheRowsNotMade) {
    const ZVImage earlier = Noise(100, 40);
    const ZVImage in = Noise(100, 40);
    // A limit of zero milliseconds has run out before the kernel begins.
    const Deadline passed(std::chrono::milliseconds(0));
    for (const GradientRows rows : {GradientRows::kAll, GradientRows::kEven, GradientRows::kOdd}) {
        ZVImage angles;
        ZVImage magnitudes;
        CreateAnglesMagnitudesImages(earlier, angles, magnitudes);
        // The odd half normally follows the even one, so that state is set up first.
        if (rows == GradientRows::kOdd) CreateAnglesMagnitudesImages(in, angles, magnitudes, GradientRows::kEven);
        CreateAnglesMagnitudesImages(in, angles, magnitudes, rows, passed);
        // The first row of the kind wanted, which a passed deadline leaves unmade.
        const int firstWanted = rows == GradientRows::kEven ? 2 : 1;
        // The height shrinks to the rows that may be read: 2 for the even half, otherwise 1. Even
        // rows finished before the odd half do not help, since row 1 is missing between them.
        for (const ZVImage* edges : {&angles, &magnitudes}) {
            EXPECT_EQ(edges->width, in.width);
            EXPECT_EQ(edges->height, firstWanted);
            EXPECT_EQ(edges->contentWidth, in.contentWidth);
            EXPECT_EQ(edges->contentHeight, firstWanted);
            EXPECT_TRUE(std::ranges::all_of(std::span(edges->Row(0), edges->width), [](uint8_t v) { return v == 0; }));
            for (int y = 0; y < edges->height; ++y) EXPECT_EQ(edges->At(0, y), 0);
        }
    }
}

TEST_P(Kernels, SamplesLinesBetweenPixels) {
    const ZVImage image = Noise(40, 30);
    constexpr ZVPoint kStart{1.25f, 2.5f};
    constexpr ZVPoint kStep{0.9f, 0.7f};
    // The longest line ends near (30, 25), so all samples stay inside the 40 by 30 image.
    for (const int count : {1, 7, 8, 33}) {
        std::vector<uint8_t> truncated(count);
        std::vector<float> exact(count);
        SampleLine(image, kStart, kStep, std::span(truncated));
        SampleLine(image, kStart, kStep, std::span(exact));
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(exact[i], Bilinear(image, kStart + kStep * i), 1e-3) << i << " of " << count;
            // The byte version cuts off the fraction instead of rounding: 99.9 becomes 99.
            EXPECT_EQ(truncated[i], static_cast<int>(exact[i])) << i << " of " << count;
        }
    }
}

// Edges must fall to the last bit where plain code puts them, up to the profile's last two samples.
TEST_P(Kernels, FindsAndPlacesEveryCrossing) {
    // Lying halfway between 127 and 128, the float threshold separates the same greys as the test
    // for less than 128 that finds the crossings.
    constexpr float kThreshold = 127.5f;
    for (const int count : {2, 5, 12, 40, 131}) {
        const ZVImage profile = Noise(count, 1);
        const std::span<const uint8_t> samples = profile.Bytes();
        std::vector<int> crossings(count);
        // The list starts with room for the most crossings possible and is then cut to the number
        // found.
        crossings.resize(FindCrossings(samples, 128, crossings));
        std::vector<float> edges(crossings.size());
        PlaceCrossings(samples, kThreshold, crossings, edges);
        std::size_t next = 0;
        for (int i = 0; i + 1 < count; ++i) {
            if ((samples[i] < 128) == (samples[i + 1] < 128)) continue;
            ASSERT_LT(next, crossings.size());
            EXPECT_EQ(crossings[next], i);
            // The edge divides the step by the distances to the threshold: samples 100 and 160
            // give 27.501 and 32.501, which puts it about 0.458 past the first sample.
            const float before = std::abs(kThreshold - samples[i]) + 0.001f;
            const float after = std::abs(kThreshold - samples[i + 1]) + 0.001f;
            EXPECT_EQ(edges[next++], static_cast<float>(i) + before / (before + after)) << i << " of " << count;
        }
        // No crossing may be left over, so the kernel reports none that plain code does not see.
        EXPECT_EQ(next, crossings.size());
    }
}

// Rows of any length, so that the vectors of every width are filled and cut short.
TEST_P(Kernels, ListsEveryColourChangeAlongARow) {
    constexpr uint8_t kThreshold = 127;
    for (const int width : {3, 17, 40, 70, 131}) {
        const ZVImage row = Noise(width, 1);
        const uint8_t* pixels = row.Row(0);
        std::vector<int> changes(width);
        // The scan begins at 1 because a pixel is compared with the one before it. A change is
        // listed at the later pixel of the pair, whereas FindCrossings lists the earlier: 10, 200
        // gives 1 here and 0 there.
        changes.resize(FindColourChanges(pixels, 1, width, kThreshold, changes));
        std::vector<int> expected;
        for (int x = 1; x < width; ++x)
            if ((pixels[x] <= kThreshold) != (pixels[x - 1] <= kThreshold)) expected.push_back(x);
        EXPECT_EQ(changes, expected) << width;
    }
}

TEST_P(Kernels, SumsPixelsAtFixedPointSteps) {
    const ZVImage image = Noise(40, 30);
    constexpr ZVPointInt kStart{5 << kFixedPointBits | 123, 2 << kFixedPointBits};
    constexpr ZVPointInt kStep{3000, 2500};  // under a pixel each way, so that pixels repeat
    for (const int count : {1, 7, 8, 20, 33}) {
        int sum = 0;
        for (int i = 0; i < count; ++i) {
            const ZVPointInt p = kStart + kStep * i;
            // The shift drops the fraction, so the pixel that holds the point is taken as it is,
            // without blending.
            sum += image.At(p.x >> kFixedPointBits, p.y >> kFixedPointBits);
        }
        EXPECT_EQ(SumSamples(image, kStart, kStep, count), sum) << count;
    }
}

// Out of line, so that the compiler cannot fuse it with the addition that follows.
[[gnu::noinline]] float Unfused(float a, float b) { return a * b; }

// The sums must match those of plain code to the last bit, whatever the vector width.
TEST_P(Kernels, SumsEdgeCellsInReadingOrderOverEveryOtherRow) {
    constexpr int kCells = 5;
    std::mt19937 random(7);
    AngleBinFigures figures;
    for (auto& row : figures)
        for (float& figure : row) figure = std::uniform_real_distribution<float>(-1.3f, 1.3f)(random);
    ZVImage angles(kCells * kCellSide, kCellSide);
    ZVImage magnitudes(kCells * kCellSide, kCellSide);
    for (uint8_t& angle : angles.Bytes()) angle = random() % kAngleBins;
    // Draws up to 100 end as 0, which leaves over a quarter of the pixels without an edge: 40
    // becomes 0 and 300 becomes 200.
    for (uint8_t& magnitude : magnitudes.Bytes()) magnitude = std::max<int>(random() % 356 - 100, 0);
    std::fill_n(magnitudes.Row(2) + kCellSide, kCellSide, 0);  // a cell's row without an edge
    std::fill_n(magnitudes.Row(1), 2 * kCellSide, 255);        // odd rows are not read

    // The sums start with leftovers in them, so a kernel that added to them instead of overwriting
    // would fail.
    std::vector<CellSums> sums(kCells, {.figures = {9}, .edgePixels = 9});
    SumEdgeCells(angles.pixels, magnitudes.pixels, angles.width, figures, sums);
    for (int cell = 0; cell < kCells; ++cell) {
        std::array<float, 8> expected{};
        int edgePixels = 0;
        for (int y = 0; y < kCellSide; y += 2)
            for (int x = cell * kCellSide; x < (cell + 1) * kCellSide; ++x) {
                const int magnitude = magnitudes.At(x, y);
                edgePixels += magnitude > 0 ? 1 : 0;
                // Products are rounded before they are added, and pixels are taken row by row from
                // left to right; fusing or regrouping them could change the last bit.
                for (std::size_t k = 0; k < expected.size(); ++k)
                    expected[k] += Unfused(figures[angles.At(x, y)][k], static_cast<float>(magnitude));
            }
        EXPECT_EQ(sums[cell].figures, expected) << cell;
        EXPECT_EQ(sums[cell].edgePixels, edgePixels) << cell;
    }
}

TEST_P(Kernels, IlluminationFix) {
    const ZVImage image = Noise(131, 3);
    // The extra row changes the seed. With equal pixels in both images the result would be 128
    // everywhere and would test nothing.
    const ZVImage light = Noise(131, 4);
    ZVImage fixed;
    IlluminationFix(image, light, fixed);
    // Where image and light agree the result is 128; a grey of 250 under a light of 50 would reach
    // 328 and stops at 255.
    ExpectPixels(fixed, [&](int x, int y) { return std::clamp(image.At(x, y) - light.At(x, y) + 128, 0, 255); });
}

// Within a region's rows, the whole width of the image is written.
TEST_P(Kernels, MorphologyWritesTheRowsOfItsRectangleAcrossTheImage) {
    constexpr uint8_t kUntouched = 7;
    const struct {
        int width, height;
        std::optional<ZVRect> rectangle;
        // All four limits are inclusive. The rectangle sets the first column, 10.75 giving 11, but
        // not the last, which is the second from the right edge of the image. A last row below the
        // first stands for no rows at all.
        int firstRow, lastRow, firstColumn, lastColumn;
    } cases[] = {
        {20, 10, std::nullopt, 1, 7, 1, 18},
        {64, 64, ZVRect{10.75f, 5.25f, 30.125f, 24.75f}, 6, 28, 11, 62},  // (10.75, 5.25) to (40.875, 30)
        {131, 21, ZVRect{-4, -4, 500, 500}, 1, 18, 1, 129},
        {131, 21, ZVRect{10, 5, 3, 2}, 6, 5, 11, 129},  // too low for any row
    };
    for (const auto& area : cases)
        for (const bool dilate : {true, false}) {
            const ZVImage in = Noise(area.width, area.height);
            // The fill value marks the pixels that the kernel must leave alone.
            ZVImage out = ZVImage::Filled(in.width, in.height, kUntouched);
            (dilate ? DilateImage : ErodeImage)(in, out, area.rectangle);
            ExpectPixels(out, [&](int x, int y) {
                if (x < area.firstColumn || x > area.lastColumn || y < area.firstRow || y > area.lastRow)
                    return kUntouched;
                std::vector<uint8_t> window;
                // The window is 3 by 3, so the outermost rows and columns have no full
                // neighbourhood and are left out of the limits above.
                for (int dy = -1; dy <= 1; ++dy)
                    window.insert(window.end(), in.Row(y + dy) + x - 1, in.Row(y + dy) + x + 2);
                return dilate ? std::ranges::max(window) : std::ranges::min(window);
            });
        }
}

TEST(Filters, WideBlurOfAnOddSizedStepFollowsTheNormalCurve) {
    ZVImage image = ZVImage::Filled(301, 141, 0);
    // The rectangle reaches past the right and bottom edges, and filling has to stop there. It
    // leaves a step from 0 to 200 between columns 151 and 152.
    ZVFillRectFast(image, 200, {152, 0, 200, 200});
    ZVImageProcessing_SW::ApplyGausToImage(image, image, 11, 0.0007f);
    // Blurring in place must bring back the odd width.
    ASSERT_EQ(image.width, 301);
    // A blurred step follows the error function, centred at 151.5 with a deviation of 11: about 34
    // at column 141, 104 at 152, and 0 and 200 at the far ends. Row 140 is the last, so the bottom
    // border is covered too.
    for (const int x : {0, 130, 141, 152, 163, 300})
        EXPECT_NEAR(image.At(x, 140), 100 * std::erfc((151.5 - x) / 11 / std::sqrt(2)), 6) << x;
}

}  // namespace
}  // namespace NSZentrova
