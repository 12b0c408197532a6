/*
 * Checks the image helpers on small pictures whose results can be worked out by hand. Filled and
 * Pixels carry greys into a Pix and back out, so that tests can compare exact values. GlaredStrip
 * draws strokes at known columns for the two illumination tests, which count how many of them stay
 * dark after levelling. Complaint captures standard error, so a refusal is checked by its return
 * value and its message together.
 */
#include <allheaders.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "documents/mrz/illumination.h"
#include "documents/mrz/pix_tools.h"

namespace NSZentrova {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

PixPtr Filled(int width, int height, int grey) { return ZVPixFromZVImage(ZVImage::Filled(width, height, grey)); }

std::vector<int> Pixels(Pix* pix) {
    const ZVImage image = ZVImageFromPIX(pix);
    return {image.pixels, image.pixels + image.Bytes().size()};
}

// The greys of a strip with glare from one column on.
struct Greys {
    std::uint8_t paper, glarePaper, glareInk;
};

// A 72-row strip of 3-pixel strokes every 12 columns across its middle third, ink 40 on the paper, in glare from
// `glareFrom` on.
ZVImage GlaredStrip(int width, int glareFrom, Greys greys) {
    constexpr int kHeight = 72;
    ZVImage strip(width, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x) {
            const bool glare = x >= glareFrom;
            // Strokes begin at multiples of 12 and are 3 wide, so column x + 1 from such a start
            // is the middle of a stroke and x + 6 is paper.
            const bool stroke = y >= 24 && y < 48 && x % 12 < 3;
            strip.At(x, y) = stroke ? (glare ? greys.glareInk : 40) : (glare ? greys.glarePaper : greys.paper);
        }
    return strip;
}

// Glare across the right of a strip pales its strokes; they stay ink, as the dark ones on the left do.
TEST(Illumination, KeepsTheInkThatGlarePales) {
    constexpr int kWidth = 480, kGlareFrom = 360;
    const ZVImage strip = GlaredStrip(kWidth, kGlareFrom, {.paper = 190, .glarePaper = 250, .glareInk = 175});
    const PixPtr levelled = equalizeIllumination(strip, 1);
    ASSERT_TRUE(levelled);
    const ZVImage image = ZVImageFromPIX(levelled.get());
    // Samples the middle of the strokes at row 36, which lies within their rows 24 to 47. The
    // range must start at a multiple of 12, or the samples would miss the strokes.
    const auto inkIn = [&](int from, int to) {
        int ink = 0;
        for (int x = from; x < to; x += 12) ink += image.At(x + 1, 36) < 128;
        return ink;
    };
    // The 24 columns on either side of the glare's edge are left out. Here the strokes from 12 up
    // to 336 are counted, 27 of them; under the glare those from 384 up to 456, 6 of them.
    EXPECT_EQ(inkIn(12, kGlareFrom - 24), (kGlareFrom - 36) / 12);
    EXPECT_EQ(inkIn(kGlareFrom + 24, kWidth - 24), (kWidth - kGlareFrom - 48) / 12);
    // Columns 6 and 450 both lie between strokes, so the paper must come out white on either side
    // of the edge.
    EXPECT_EQ(image.At(6, 36), 255);
    EXPECT_EQ(image.At(kWidth - 30, 36), 255);
}

// What an operation printed on standard error.
template <typename Operation>
std::string Complaint(Operation operation) {
    // GoogleTest allows one capture of standard error at a time, so calls to this must not be
    // nested. The operation's result is checked inside the operation itself, as only the printed
    // text is returned.
    testing::internal::CaptureStderr();
    operation();
    return testing::internal::GetCapturedStderr();
}

// Under strong glare the strokes are paler than the paper beside the glare. Levelled by the greys round each pixel,
// they keep their ink, and the paper between them stays white.
TEST(Illumination, LevelledLocallyKeepsStrokesPalerThanThePaperElsewhere) {
    constexpr int kWidth = 480, kGlareFrom = 300;
    // No single threshold suits this strip: one that takes the ink of 200 for dark would take the
    // paper of 150 for dark as well.
    const ZVImage strip = GlaredStrip(kWidth, kGlareFrom, {.paper = 150, .glarePaper = 250, .glareInk = 200});
    const auto inkUnderGlare = [](const PixPtr& levelled) {
        const ZVImage image = ZVImageFromPIX(levelled.get());
        int ink = 0;
        for (int x = kGlareFrom + 24; x < kWidth - 24; x += 12) ink += image.At(x + 1, 36) < 128;
        // The grey is widened to int so that the pair has the same type as the expected one, a
        // count of 11 strokes and 255 for the paper.
        return std::pair{ink, int{image.At(kWidth - 30, 36)}};
    };
    const PixPtr levelled = equalizeIlluminationLocally(strip, 1);
    ASSERT_TRUE(levelled);
    EXPECT_EQ(inkUnderGlare(levelled), std::pair((kWidth - kGlareFrom - 48) / 12, 255));
    // Too small for the neighbourhoods, and so for a zone.
    ZVImage small = ZVImage::Filled(40, 24, 200);
    for (int x = 8; x < 32; x += 4) ZVFillRectFast(small, 40, {x, 6, 2, 12});
    // The empty complaint matters as much as the null result: a strip that is too small must be
    // turned down before anything prints an error.
    EXPECT_EQ(Complaint([&small] { EXPECT_FALSE(equalizeIlluminationLocally(small, 1)); }), "");
}

TEST(PixTools, SmoothsAndSearchesHistograms) {
    const std::vector<float> bins{0, 3, 6, 9};
    // At the ends the mean is over the bins that exist: (0 + 3) / 2 = 1.5 and (6 + 9) / 2 = 7.5,
    // not a third of the sum. A radius of 0 leaves the bins as they are.
    EXPECT_THAT(smoothHistogram(bins, 1), ElementsAre(1.5f, 3, 6, 7.5f));
    EXPECT_THAT(smoothHistogram(bins, 0), ElementsAre(0, 3, 6, 9));
    EXPECT_TRUE(std::ranges::all_of(smoothHistogram(bins, -1), [](float v) { return std::isnan(v); }));

    const std::vector<float> peaks{1, 5, 5, 2};
    // The range includes both ends, and of equal peaks the first wins, so 5 at bins 1 and 2 gives
    // 1. A reversed range gives 0; -1 is kept for a histogram without bins.
    const struct {
        std::vector<float> bins;
        int lo, hi, found;
    } cases[]{{peaks, 0, 3, 1}, {peaks, 2, 3, 2},      {peaks, 3, 3, 3},
              {peaks, 3, 1, 0}, {{0, 0, -1}, 0, 2, 0}, {{}, 0, 2, -1}};
    for (const auto& [values, lo, hi, found] : cases) EXPECT_EQ(findDominantColorInRange(values, lo, hi), found);
}

TEST(PixTools, MeasuresTheCentre) {
    ZVImage half = ZVImage::Filled(100, 100, 255);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) half.At(x, y) = 10;
    const PixPtr pix = ZVPixFromZVImage(half);
    const PixPtr centre = pixCropByScale(pix.get(), 0.8f, 0.95f);
    ASSERT_TRUE(centre);
    EXPECT_EQ(pixGetWidth(centre.get()), 80);
    EXPECT_EQ(pixGetHeight(centre.get()), 95);
    EXPECT_FLOAT_EQ(calculateBlackPixelRatio(pix.get(), 128), 0.5f);
    // Half of each side leaves the middle 50 by 50 pixels, columns 25 to 74. The edge at column 50
    // splits them into 25 dark and 25 white columns of 50 rows.
    const std::vector<float> histogram = getCroppedHistogram(pix.get(), 0.5f, 0.5f);
    ASSERT_EQ(histogram.size(), 256);
    EXPECT_EQ(histogram[10], 25 * 50);
    EXPECT_EQ(histogram[255], 25 * 50);
}

TEST(PixTools, RefusesWhatItCannotMeasureAndSaysWhy) {
    const PixPtr grey = Filled(10, 10, 0);
    const PixPtr colour(pixCreate(10, 10, 32));
    // The messages are matched as substrings, so other lines on standard error do not fail the
    // test.
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(pixCropByScale(grey.get(), 0, 1)); }),
                HasSubstr("Width and height scales must be between 0 and 1.\n"));
    // A ratio lies between 0 and 1, so -1 cannot be mistaken for a measurement.
    EXPECT_THAT(Complaint([&] { EXPECT_EQ(calculateBlackPixelRatio(colour.get(), 128), -1); }),
                HasSubstr("Image is not valid or not 8-bit grayscale.\n"));
    EXPECT_THAT(Complaint([&] { EXPECT_THAT(getCroppedHistogram(nullptr, 1, 1), IsEmpty()); }),
                HasSubstr("The image is not grayscale.\n"));
    // The overlay is as wide as the base, so moving it one column right already pushes it over the
    // edge.
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(pixOverlayBlend(grey.get(), grey.get(), 1, 0)); }),
                HasSubstr("Overlay image does not fit within the base image at the specified location.\n"));
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(pixEqualizeUsingBlur(grey.get(), nullptr)); }),
                HasSubstr("Input Pix is null.\n"));
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(ExpandGrayscalePIX(colour.get(), 1, 1, 0)); }),
                HasSubstr("Image is not 8 bpp grayscale\n"));
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(straightenRotatedRectangle(grey.get(), nullptr)); }),
                HasSubstr("Invalid input: srcPix or coords is NULL\n"));
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(resizePixToHeight(grey.get(), 0)); }),
                HasSubstr("Failed to resize Pix.\n"));
    EXPECT_THAT(Complaint([&] { EXPECT_FALSE(writeRawBytes(grey.get(), "/nonexistent/folder/raw")); }),
                HasSubstr("Could not open output file for writing\n"));
}

TEST(PixTools, ChangesPixelsByTheirRules) {
    ZVImage two(2, 1);
    two.At(0, 0) = 100;
    two.At(1, 0) = 200;
    const PixPtr pix = ZVPixFromZVImage(two);
    // The source must stay unchanged by each operation, since the same pix serves the later checks
    // with its 100 and 200.
    EXPECT_THAT(Pixels(pixSetPixelsAboveValue(pix.get(), 150).get()), ElementsAre(100, 255));
    EXPECT_THAT(Pixels(pixEqualizeUsingBlur(pix.get(), Filled(2, 1, 51).get()).get()), ElementsAre(75, 125));

    // Multiplied below mid grey, screened above: 2 * 100 * 64 / 255 and 255 - 2 * 55 * 191 / 255.
    EXPECT_THAT(Pixels(pixOverlayBlend(pix.get(), Filled(2, 1, 64).get(), 0, 0).get()), ElementsAre(50, 173));
    // A single overlay pixel placed at column 1 changes the second pixel alone; the first keeps
    // its 100.
    EXPECT_THAT(Pixels(pixOverlayBlend(pix.get(), Filled(1, 1, 64).get(), 1, 0).get()), ElementsAre(100, 173));

    // The margins are added on both sides: 2 + 2 * 2 = 6 columns and 1 + 2 * 1 = 3 rows, filled
    // with 7.
    const PixPtr grown = ExpandGrayscalePIX(pix.get(), 2, 1, 7);
    EXPECT_EQ(std::tuple(pixGetWidth(grown.get()), pixGetHeight(grown.get())), std::tuple(6, 3));
    EXPECT_THAT(Pixels(grown.get()), ElementsAre(7, 7, 7, 7, 7, 7, 7, 7, 100, 200, 7, 7, 7, 7, 7, 7, 7, 7));

    // The width follows the height's scale and is cut down to a whole number: 31 * 5 / 10 = 15.5
    // becomes 15.
    const PixPtr lower = resizePixToHeight(Filled(31, 10, 9).get(), 5);
    EXPECT_EQ(std::tuple(pixGetWidth(lower.get()), pixGetHeight(lower.get())), std::tuple(15, 5));
}

TEST(PixTools, CutsOutATurnedRectangleLevel) {
    const PixPtr page = Filled(200, 120, 255);
    const ZVQuad upright = ZVRect{40, 30, 120, 60}.Corners();
    // Even at 35 degrees the corners reach about 66 across and 59 down from the centre (100, 60),
    // so the rectangle stays within the page.
    for (const float degrees : {0.f, 20.f, -35.f}) {
        SCOPED_TRACE(degrees);
        const ZVPoint centre = upright.Centre();
        const ZVPoint turn = Direction(degrees * kPi / 180);
        ZVQuad quad;
        // Turning about the centre keeps the sides at 120 and 60, which is why one expected size
        // serves all three angles, with 2 pixels allowed for rounding.
        for (std::size_t i = 0; i < 4; ++i)
            quad[i] = centre + turn * (upright[i] - centre).x + Perpendicular(turn) * (upright[i] - centre).y;
        const PixPtr cut = straightenRotatedRectangle(page.get(), &quad);
        ASSERT_TRUE(cut);
        EXPECT_NEAR(pixGetWidth(cut.get()), 120, 2);
        EXPECT_NEAR(pixGetHeight(cut.get()), 60, 2);
    }
}

TEST(PixTools, WritesAndStacksImages) {
    ZVImage wide = ZVImage::Filled(3, 2, 5);
    wide.At(2, 1) = 6;
    const PixPtr first = ZVPixFromZVImage(wide);
    const PixPtr second = Filled(2, 1, 9);
    // These are borrowed pointers; first and second keep ownership and must outlive the array.
    const std::array<Pix*, 2> both{first.get(), second.get()};
    // The stack is as wide as its widest image, with a row of 0 between the two: 2 + 1 + 1 = 4
    // rows. The narrower image is filled up with 0 on its right.
    const ZVImage stacked = ZVImageFromPIXVector(both);
    EXPECT_EQ(std::tuple(stacked.width, stacked.height), std::tuple(3, 4));
    EXPECT_THAT(std::vector<int>(stacked.pixels, stacked.pixels + 12), ElementsAre(5, 5, 5, 5, 5, 6, 0, 0, 0, 9, 9, 0));

    const auto path = std::filesystem::temp_directory_path() / "zentrova_raw_bytes";
    EXPECT_THAT(Complaint([&] { EXPECT_TRUE(writeRawBytes(first.get(), path.string())); }),
                HasSubstr("Raw image data successfully written to " + path.string() + "\n"));
    std::ifstream file(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    // Leptonica pads a row of 3 pixels to a 4-byte word; the file must hold the 6 pixels without
    // that padding.
    EXPECT_EQ(bytes, std::string("\5\5\5\5\5\6"));
    std::filesystem::remove(path);
}

TEST(PixTools, TurnsRawPixelsHalfWayRound) {
    // Two pixels of two channels a row, and two bytes of padding.
    std::vector<uint8_t> pixels{1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
    // The arguments end with 2 channels and a stride of 6 bytes. Pixels change places whole, so 7,
    // 8 stays in that order, and the padding stays at the row ends.
    RotateImage180(pixels.data(), 2, 2, 2, 6);
    EXPECT_THAT(pixels, ElementsAre(7, 8, 5, 6, 0, 0, 3, 4, 1, 2, 0, 0));
    // With an odd number of pixels the middle one has no partner and keeps its place.
    std::vector<uint8_t> odd{1, 2, 3};
    RotateImage180(odd.data(), 3, 1, 1, 3);
    EXPECT_THAT(odd, ElementsAre(3, 2, 1));
}

TEST(PixTools, MeasuresGapsBetweenCharacterBoxes) {
    const std::vector<ZVRectInt> boxes{{0, 0, 4, 4}, {10, 0, 4, 4}, {30, 3, 4, 4}};
    // Gaps run from edge to edge: the first box ends at column 4 and the second begins at 10,
    // which makes 6. Between the second and the third, 30 - 14 gives the 16 across.
    EXPECT_FLOAT_EQ(GapBetweenTwoBoxes(boxes[0], boxes[1]), 6);
    EXPECT_FLOAT_EQ(GapBetweenTwoBoxes(boxes[1], boxes[2]), std::hypot(16.f, 1.f));
    // The last argument counts places back in the list, so 1 compares box 1 with box 0, and -1
    // compares it with box 2.
    EXPECT_FLOAT_EQ(GapBetweenBoxes(boxes, 1, 1), 6);
    EXPECT_FLOAT_EQ(GapBetweenBoxes(boxes, 1, -1), std::hypot(16.f, 1.f));
    // Without a neighbour at that place, or with the box itself as its neighbour, the gap is the
    // largest float, so it passes as farther than any limit.
    EXPECT_EQ(GapBetweenBoxes(boxes, 0, 1), std::numeric_limits<float>::max());
    EXPECT_EQ(GapBetweenBoxes(boxes, 1, 0), std::numeric_limits<float>::max());

    // The gap must exceed the limit: box 1 is 6 from its nearest neighbour, which is not isolated
    // at a limit of 6 but is at 5.
    EXPECT_FALSE(isBoxIsolated(boxes[1], boxes, 1, 6));
    EXPECT_TRUE(isBoxIsolated(boxes[1], boxes, 1, 5));
    EXPECT_TRUE(isBoxIsolated(boxes[2], boxes, 2, 15));

    // Against a width of 10 and a height of 20, one and a half times each still passes, as 15 by
    // 30 shows; a pixel more, 16 or 31, fails.
    const struct {
        ZVRectInt box;
        bool good;
    } sizes[]{{{0, 0, 10, 20}, true},  {{0, 0, 3, 20}, false}, {{0, 0, 16, 20}, false},
              {{0, 0, 10, 31}, false}, {{0, 0, 5, 19}, false}, {{0, 0, 15, 30}, true}};
    for (const auto& [box, good] : sizes)
        EXPECT_EQ(IsBoxSizeGood(box, 10, 20, 200), good) << box.width << "x" << box.height;
}

TEST(PixTools, TellsWhichWayTheBracketsPoint) {
    // A lone bracket is too little to tell a direction by, and as many one way as the other cancel
    // out; both give 0, as does an empty text.
    const struct {
        std::string_view text;
        int direction;
    } cases[]{{"P<UTOERIKSSON<<ANNA", 1}, {"ANNA>>NOSSKIRE>OTU>P", -1}, {"<", 0}, {">", 0}, {"<<>>", 0}, {"", 0}};
    for (const auto& [text, direction] : cases) EXPECT_EQ(ZVBracketsDirection(text), direction) << text;
}

}  // namespace
}  // namespace NSZentrova
