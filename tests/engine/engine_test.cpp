/*
 * Exercises the public decoding calls, synchronous and asynchronous, mostly on one shared picture,
 * the Shelf, which holds two equal Code 128 symbols and an EAN-13. The tests change the Config or
 * a global option and compare the reads with those three symbols. Others pass impossible or
 * extreme images, or call from many threads and from inside a callback.
 */
#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "foundation/geometry.h"
#include "model/options.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

// Two Code 128 symbols with the same text at the top, and an EAN-13 in the middle below them.
struct Shelf {
    // Members are initialised in the order of their declaration, so the scene has to come first
    // and the photograph after the last Place.
    Scene scene{900, 500};
    ZVQuad left = scene.Place(BARCODE_CODE128, "Twin", {.height = 25, .pitch = 3, .centre = ZVPoint{200, 80}});
    ZVQuad right = scene.Place(BARCODE_CODE128, "Twin", {.height = 25, .pitch = 3, .centre = ZVPoint{680, 90}});
    ZVQuad middle = scene.Place(BARCODE_EANX, "400638133393", {.pitch = 3, .degrees = 10, .centre = ZVPoint{450, 300}});
    ZVImage frame = scene.Photograph({.blur = 0.6f, .ink = 60, .paper = 190});
    Config config = ConfigFor({kCode128, kEan13});
};
// The twelve digits drawn on the shelf plus their check digit, 1.
constexpr std::string_view kEan = "4006381333931";

int Submit(const Shelf& shelf, Zentrova::ResultCallback callback, bool force = false) {
    return Zentrova::DecodeImageMemoryAsync(shelf.config, shelf.frame.pixels, shelf.frame.width, shelf.frame.height,
                                            ZVColorFormat::kGrey, std::move(callback), force);
}

// The two equal texts must both be reported, since they stand in different places.
TEST(Engine, ReadsEverySymbolOnceAndLeavesThePixelsAlone) {
    const Shelf shelf;
    const ZVImage before = shelf.frame.Clone();
    EXPECT_THAT(Scan(shelf.frame, shelf.config), UnorderedElementsAre(HasText("Twin"), HasText("Twin"), HasText(kEan)));
    EXPECT_TRUE(std::ranges::equal(before.Bytes(), shelf.frame.Bytes()));

    ZVImage colour(before.width, before.height, ZVColorFormat::kBGRA);
    ZVExpandImage(before, colour);
    EXPECT_THAT(Scan(colour, shelf.config), SizeIs(3));
}

TEST(Gpu, GivesTheSameReadsAsTheCpu) {
    const Shelf shelf;
    const ScopedOption useGpu(options::useGPUImageProcessing, 1);
    for (const int disabled : {0, 1}) {
        const ScopedOption disableGpu(options::disableGPUCompletely, disabled);
        EXPECT_THAT(Scan(shelf.frame, shelf.config),
                    UnorderedElementsAre(HasText("Twin"), HasText("Twin"), HasText(kEan)));
    }
}

TEST(Engine, ReadsOnlyTheRegionOfInterestButLocatesInTheFrame) {
    Shelf shelf;
    // In percent of the 900 by 500 frame, the region spans x from 450 to 900 and y from 10 to 185.
    // That holds the right symbol, centred at (680, 90), but not the left one or the centre of the
    // EAN-13.
    shelf.config.SetRegionOfInterest(50, 2, 50, 35);
    const auto results = Scan(shelf.frame, shelf.config);
    ASSERT_THAT(results, ReadsOnly("Twin"));
    // Coordinates relative to the region would be 450 pixels off in x.
    EXPECT_LT(Length(results[0].locationCenter - shelf.right.Centre()), 8);
    EXPECT_GT(IntersectionArea(results[0].location, shelf.right), 0.8f * ZVPolygonArea(shelf.right));
    for (const ZVPoint point : results[0].polygonLocation)
        EXPECT_TRUE(ZVPointInQuad(point, Inflated(shelf.right, 1.3f)));
    EXPECT_GT(results[0].timestampMs, 0);

    // A region that starts beyond the right edge gives nothing; it does not fall back to the whole
    // frame.
    shelf.config.SetRegionOfInterest(120, 0, 50, 50);
    EXPECT_THAT(Scan(shelf.frame, shelf.config), IsEmpty());
}

TEST(Engine, HonoursCountsLengthsAndTheCentreOnlyOption) {
    const Shelf shelf;
    // Changes a copy, so no setting carries over to the next check.
    const auto scanWith = [&shelf](auto change) {
        Config config = shelf.config;
        change(config);
        return Scan(shelf.frame, config);
    };
    EXPECT_THAT(scanWith([](Config& c) { c.maximumResultsCount = 2; }), SizeIs(2));
    EXPECT_THAT(scanWith([](Config& c) { c.SetExpectedCount(kCode128, 1); }),
                UnorderedElementsAre(HasText("Twin"), HasText(kEan)));
    // Twin has 4 characters, one below the minimum of 5. The range belongs to Code 128, so the
    // EAN-13 is unaffected.
    EXPECT_THAT(scanWith([](Config& c) { c.SetLengthRange(kCode128, 5, 0); }), ReadsOnly(kEan));
    // Stays last, because the option is held until the end of the test.
    const ScopedOption centreOnly(options::centerOnlyScan, 1);
    EXPECT_THAT(Scan(shelf.frame, shelf.config), ReadsOnly(kEan));
}

// With room for one result per frame, a text already reported must not use up that place. Two of
// the four frames report Twin and the EAN-13, in either order, and the other two report nothing.
// The second Twin counts as a duplicate of the first, and the delay of an hour outlasts the test.
TEST(Engine, ADuplicateMakesWayForTheNextSymbol) {
    Shelf shelf;
    shelf.config.maximumResultsCount = 1;
    shelf.config.duplicatesDelayMs = 3'600'000;
    std::vector<BaseResult> reported;
    for (int frame = 0; frame < 4; ++frame)
        std::ranges::move(Scan(shelf.frame, shelf.config), std::back_inserter(reported));
    EXPECT_THAT(reported, UnorderedElementsAre(HasText("Twin"), HasText(kEan)));
}

TEST(Engine, RefusesImpossibleImages) {
    const Shelf shelf;
    const uint8_t* pixels = shelf.frame.pixels;
    // One fault per row: no pixels, a zero width, a negative height, a size too large, and two
    // format values out of range. A width of 1 << 30 by 4 rows is 2^32 pixels, a product that
    // wraps to 0 in 32 bits.
    const struct {
        const uint8_t* pixels;
        int width, height, format;
    } cases[] = {{nullptr, 9, 9, 0},      {pixels, 0, 9, 0}, {pixels, 9, -1, 0},
                 {pixels, 1 << 30, 4, 2}, {pixels, 9, 9, 3}, {pixels, 9, 9, -1}};
    for (const auto& c : cases) {
        const ZVColorFormat format{c.format};
        EXPECT_THAT(Zentrova::DecodeImageMemory(shelf.config, c.pixels, c.width, c.height, format), IsEmpty());
        // Refusal is told by the return value alone; the callback must not run.
        EXPECT_EQ(
            Zentrova::DecodeImageMemoryAsync(shelf.config, c.pixels, c.width, c.height, format, [](auto) { FAIL(); }),
            Zentrova::kRefused);
    }
}

TEST(Engine, TakesImagesOfAnySize) {
    for (const auto& [width, height] : {ZVPointInt{1, 1}, ZVPointInt{3000, 1}, ZVPointInt{2, 700}})
        EXPECT_THAT(Scan(ZVImage::Filled(width, height, 90)), IsEmpty());

    ZVImage huge = ZVImage::Filled(8000, 6000, 230);
    const ZVImage label = Render(BARCODE_CODE128, "Far corner", {.pitch = 9});
    // Pastes the label flush with the right edge, from row 5000 down. It has to stay within 8000
    // columns and 1000 rows to fit.
    for (int y = 0; y < label.height; ++y)
        std::copy_n(label.Row(y), label.width, huge.Row(5000 + y) + 8000 - label.width);
    EXPECT_THAT(Scan(huge, {kCode128}), ReadsOnly("Far corner"));
}

TEST(Engine, CallsBackOnceForEachFrameAdmittedFromManyThreads) {
    const ScopedOption tasks(options::maximumProcessingTasks, 4);
    const Shelf shelf;
    constexpr int kThreads = 6;
    constexpr int kFramesEach = 8;
    // Expects 6 * 8 = 48 deliveries. Counting down more often than that is undefined behaviour, so
    // a refused submission must not call back.
    std::latch delivered(kThreads * kFramesEach);
    std::atomic<int> symbols = 0;
    // Adds the symbols before counting down, so the total is complete once wait returns.
    const auto count = [&](const std::vector<BaseResult>& results) {
        symbols += results.size();
        delivered.count_down();
    };
    std::vector<std::jthread> cameras;
    cameras.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread)
        cameras.emplace_back([&, thread] {
            // Thread 0 decodes synchronously and counts for itself, thread 1 forces its frames in,
            // and the others try again until they are queued.
            for (int frame = 0; frame < kFramesEach; ++frame) {
                if (thread == 0) count(Scan(shelf.frame, shelf.config));
                while (thread > 0 && Submit(shelf, count, thread == 1) != Zentrova::kQueued) {
                }
            }
        });
    delivered.wait();
    EXPECT_EQ(symbols, 3 * kThreads * kFramesEach);
}

// The callback scans while it may still occupy the only task allowed. If that scan waited for a
// free task, the future would never be set and the test would hang.
TEST(Engine, ACallbackMayDecodeAgain) {
    const ScopedOption tasks(options::maximumProcessingTasks, 1);
    const Shelf shelf;
    std::promise<std::size_t> inner;
    ASSERT_EQ(Submit(shelf, [&](auto) { inner.set_value(Scan(shelf.frame, shelf.config).size()); }), Zentrova::kQueued);
    EXPECT_EQ(inner.get_future().get(), 3);
}

}  // namespace
}  // namespace NSZentrova
