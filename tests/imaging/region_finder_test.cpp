/*
 * Checks that the region finder outlines barcodes and matrix codes where they really lie, and
 * finds nothing in plain shapes. Symbols are drawn into a synthetic scene that returns their true
 * outline, the picture goes through the image set into the search, and the regions found are
 * scored by their overlap with that outline. Further tests look below the search itself, at the
 * edge magnitudes of each pyramid level and at the cells measured from them.
 */
#include "imaging/regions/region_finder.h"

#include "imaging/regions/edge_cells.h"

#include <gtest/gtest.h>

#include "support/render.h"

namespace NSZentrova {
namespace {

// Searches for one kind of symbol at a time, bars or matrices, on an image set made afresh, so
// nothing carries over between calls.
std::vector<ZVRegion> RegionsOf(const ZVImage& frame, bool matrices, bool shortBars = true) {
    ZVImagesSet images;
    images.Load(frame);
    return FindRegions(images, {.bars = !matrices, .shortBars = shortBars, .matrices = matrices, .speed = 2});
}

// Shared area over joint area: 1 for the same quad, 0 for quads apart. Two quads of area 100 that
// share 80 score 80 / 120, about 0.67, which already misses the 0.7 the tests ask for.
float Overlap(const ZVQuad& a, const ZVQuad& b) {
    const float common = IntersectionArea(a, b);
    return common / (ZVPolygonArea(a) + ZVPolygonArea(b) - common);
}

TEST(RegionFinder, OutlinesWholeSymbolsOfBarsAtAnyAngle) {
    // Sharp symbols of long bars need no search for short bars.
    const std::tuple<int, std::string_view, bool> symbols[] = {
        {BARCODE_CODE128, "Region finder", false},
        {BARCODE_EANX, "400638133393+12345", false},
        {BARCODE_DBAR_EXPSTK, "[01]98898765432106[3103]001750[10]ABC", true},
        {BARCODE_USPS_IMAIL, "01234567094987654321-01234", true},
        {BARCODE_PDF417, "A stacked symbol has short bars, and many of them.", true},
    };
    for (const auto& [symbology, text, shortBars] : symbols)
        for (const float degrees : {0.f, 30.f, 100.f}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(degrees));
            Scene scene(900, 900);
            const ZVQuad truth = scene.Place(symbology, text, {.pitch = 3, .degrees = degrees});
            const auto regions = RegionsOf(scene.Photograph({.blur = 0.6f, .noise = 3}), false, shortBars);
            ASSERT_FALSE(regions.empty());
            // Any region may be the match here, whatever its place in the list. The maximum of an
            // empty list is undefined, so the assertion above has to come first.
            const ZVRegion best =
                std::ranges::max(regions, {}, [&](const ZVRegion& r) { return Overlap(r.corners, truth); });
            EXPECT_GT(Overlap(best.corners, truth), 0.7f);
            // Overlap alone would accept a region that loses the ends of the symbol: one of full
            // height but 80% of the length scores 0.8. The side across the bars is therefore held
            // to 95%.
            EXPECT_GT(Length(best.corners[1] - best.corners[0]), 0.95f * Length(truth[1] - truth[0]));
            // The region's angle follows the bars, from corner 0 to corner 3, and has the opposite
            // sign to AngleOf.
            EXPECT_LT(ZVMinAnglesDifferencePi(best.angle, -AngleOf(truth[3] - truth[0])), 0.1f);
            EXPECT_TRUE(ZVIsClockwise(best.corners));
        }
}

TEST(RegionFinder, BoxesMatrixSymbolsOfAnyModuleSize) {
    // At 24 pixels a module the symbol is too wide for the finest level, and is boxed on the next.
    for (const float pitch : {2.2f, 5.f, 20.f, 24.f})
        for (const float degrees : {0.f, 35.f}) {
            SCOPED_TRACE(std::to_string(pitch) + " pixels at " + std::to_string(degrees));
            Scene scene(800, 800);
            const ZVQuad truth = scene.Place(BARCODE_DATAMATRIX, "No finder pattern to go by",
                                             {.option3 = DM_SQUARE, .pitch = pitch, .degrees = degrees});
            const auto regions = RegionsOf(scene.Photograph({.blur = 0.6f, .noise = 3}), true);
            ASSERT_FALSE(regions.empty());
            // The symbol must come first in the list; a good box further down does not count.
            EXPECT_GT(Overlap(regions[0].corners, truth), 0.7f);
            // Doubling makes directions a quarter turn apart equal, since their doubles differ by
            // half a turn, so any side of the square may give the angle. The tolerance doubles too
            // and stays 0.2 radians.
            EXPECT_LT(ZVMinAnglesDifferencePi(2 * regions[0].angle, -2 * AngleOf(truth[1] - truth[0])), 2 * 0.2f);
        }
}

// Sharp modules of two pixels, as an encoder draws them, show the grid only faintly.
TEST(RegionFinder, BoxesTheLongestDataMatrixRectangles) {
    constexpr int kEightBy64 = 32;
    constexpr int kEightBy144 = 36;
    for (const int size : {kEightBy64, kEightBy144})
        for (const auto& [pitch, blur] : {std::pair(2.f, 0.f), std::pair(4.f, 0.6f)})
            for (const float degrees : {0.f, 20.f}) {
                Scene scene(800, 500);
                const ZVQuad truth = scene.Place(BARCODE_DATAMATRIX, "Long and low",
                                                 {.option2 = size, .pitch = pitch, .degrees = degrees});
                const auto regions = RegionsOf(scene.Photograph({.blur = blur}), true);
                // Any region will do, and an empty list fails as well.
                EXPECT_TRUE(std::ranges::any_of(
                    regions, [&](const ZVRegion& region) { return Overlap(region.corners, truth) > 0.7f; }))
                    << size << " at " << pitch << " pixels, " << degrees << " degrees";
            }
}

TEST(RegionFinder, AsksForDeblurringOnlyWhenOutOfFocus) {
    const auto sharpnessAt = [](float blur) {
        // Despite its name the value grows with blur. With no region, at(0) throws and the test
        // fails.
        return RegionsOf(Render(BARCODE_EANX, "400638133393", {.pitch = 3.5f, .blur = blur, .noise = 2}), false)
            .at(0)
            .sharpness;
    };
    EXPECT_LT(sharpnessAt(0.5f), 25);
    EXPECT_GT(sharpnessAt(2.8f), 40);
}

TEST(RegionFinder, SeesEdgesUpToTheBorderOfFramesOfAnySize) {
    constexpr int kBand = 16;  // two pixels of the coarsest level
    // Frames that need no padding, or little, or much on one level or another; one set of images, as in a camera.
    const std::pair<int, int> sizes[] = {{1280, 720}, {272, 272}, {266, 181}, {97, 333}};
    ZVImagesSet images;
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ZVImage frame = ZVImage::Filled(width, height, 220);
        ZVFillRectFast(frame, 30, {width - kBand, 0, kBand, height});
        ZVFillRectFast(frame, 30, {0, height - kBand, width, kBand});
        images.Load(frame);
        for (const int scale : kPyramidScales) {
            const int columns = width / scale;
            const int rows = height / scale;
            // Stopping at the first level that is too small relies on the scales ascending. The
            // full-size level is checked whatever its size.
            if (scale > 1 && std::max(columns, rows) < kSmallestMeasuredLevel) break;
            const ZVImage& magnitudes = images.Magnitudes(scale);
            // The edge of each band, up to the last pixel but one.
            const auto anyEdge = [&](int x, int y, ZVPointInt step) {
                bool found = false;
                // Walks inwards from the border, just past the band's inner edge: 18 pixels at
                // scale 1, 4 at scale 8.
                for (int i = 0; i < kBand / scale + 2; ++i) found |= magnitudes.At(x - i * step.x, y - i * step.y) > 0;
                return found;
            };
            EXPECT_TRUE(anyEdge(columns - 2, rows / 2, {1, 0})) << "across, at scale " << scale;
            EXPECT_TRUE(anyEdge(columns / 2, rows - 2, {0, 1})) << "down, at scale " << scale;
        }
        // The result is not looked at; the search only has to get through every frame size.
        FindRegions(images, {.bars = true, .matrices = true});
    }
}

// Cells are read whole, so on an image whose size is no multiple of theirs the last part-cell is not measured: reading
// it would run into the next row and past the last one.
TEST(RegionFinder, MeasuresOnlyCellsThatLieInTheImage) {
    constexpr int kSide = regions::EdgeCells::kSide;
    for (const auto& [width, height] : {std::pair{20, 20}, std::pair{37, 11}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const ZVImage angles = ZVImage::Filled(width, height, 0);
        const ZVImage magnitudes = ZVImage::Filled(width, height, 200);
        regions::EdgeCells cells;
        cells.Measure(angles, magnitudes);
        // Uniformly strong magnitudes make every whole cell busy, so the count shows both missed
        // cells and extra ones.
        EXPECT_EQ(std::ssize(cells.Busy()), (width / kSide) * (height / kSide));
        for (const int cell : cells.Busy()) {
            const ZVPoint far = cells.Centre(cell) + ZVPoint{kSide, kSide} / 2;
            EXPECT_LE(far.x, width);
            EXPECT_LE(far.y, height);
        }
    }
}

TEST(RegionFinder, PassesOverEdgesThatAreNoSymbol) {
    ZVImage frame = ZVImage::Filled(640, 480, 220);
    // Neighbouring rectangles stand 20 pixels apart and share 90 rows, which gives long parallel
    // edges, but too few for a symbol.
    for (int i = 0; i < 4; ++i) ZVFillRectFast(frame, 30 * i, {40 + 130 * i, 50 + 70 * i, 110, 160});
    EXPECT_TRUE(RegionsOf(frame, false).empty());
    EXPECT_TRUE(RegionsOf(frame, true).empty());
}

}  // namespace
}  // namespace NSZentrova
