/*
 * Checks how readings become results, first within one frame and then across frames.
 * MergeWithOverlapping decides whether two readings are the same symbol, while History holds back
 * repeats, brings back symbols of recent frames and joins the parts of a QR message. The History
 * tests that depend on time pass invented time points, so nothing has to wait.
 */
#include "engine/results/history.h"

#include "engine/results/merge.h"
#include "support/scan.h"

namespace NSZentrova {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Readings that give no place share the default one and so overlap completely.
BaseResult Reading(BarcodeType type, std::string_view text, ZVRect place = {0, 0, 100, 50}) {
    BaseResult result{
        .binaryData = {text.begin(), text.end()}, .textualData = std::string(text), .location = place.Corners()};
    result.SetType(type);
    return result;
}

// Offers each reading to the results so far and appends it only if it was not merged, so the order
// of the readings matters.
std::vector<BaseResult> Merged(std::initializer_list<BaseResult> readings) {
    std::vector<BaseResult> results;
    for (const BaseResult& reading : readings)
        if (!MergeWithOverlapping(reading, results)) results.push_back(reading);
    return results;
}

TEST(Merge, OneSymbolGivesOneResult) {
    using enum BarcodeType;
    const BaseResult plain = Reading(kEan13, "4006381333931");
    const BaseResult withAddOn = Reading(kEan13, "400638133393112", {0, 0, 130, 50});
    // The reading with the add-on replaces the plain one, and a later plain one does not undo
    // that.
    EXPECT_THAT(Merged({plain, withAddOn, plain}), ReadsOnly("400638133393112"));
    // The longer text does not win here: the Code 39 reading is a strip 5 high inside the PDF417
    // symbol and gives way to it.
    EXPECT_THAT(Merged({Reading(kCode39, "LONG MISREADING", {0, 10, 90, 5}), Reading(kPDF417, "Hi")}), ReadsOnly("Hi"));

    // Overlap is needed as well as equal text: the first symbol ends at y 50 and the second starts
    // at 60.
    EXPECT_EQ(Merged({plain, Reading(kEan13, "4006381333931", {0, 60, 100, 50})}).size(), 2);
    EXPECT_EQ(Merged({Reading(kQR, "outer"), Reading(kQR, "inner", {40, 10, 20, 20})}).size(), 2);
}

TEST(History, ReportsASymbolAgainOnlyAfterTheDelay) {
    Config config;
    config.duplicatesDelayMs = 500;
    History history;
    const auto reportedAt = [&](std::chrono::milliseconds time) {
        // Both twins belong to one frame, so they pass or are dropped together.
        std::vector results(2, Reading(BarcodeType::kQR, "twin"));
        history.DropDuplicates(results, config, History::Clock::time_point(time));
        return results.size();
    };
    EXPECT_EQ(reportedAt(0ms), 2);
    EXPECT_EQ(reportedAt(499ms), 0);
    // The limit is inclusive, and the sighting dropped at 499 ms did not restart the delay, or
    // this one would be dropped too.
    EXPECT_EQ(reportedAt(500ms), 2);
}

TEST(History, CachesSymbolsOfRecentFrames) {
    History history;
    const auto frameAt = [&](std::chrono::milliseconds time, std::vector<BaseResult> results) {
        history.AddCached(results, ConfigFor({DecoderType::kQR}), 1s, History::Clock::time_point(time));
        return results;
    };
    const auto isCached = testing::Field(&BaseResult::isCached, true);
    frameAt(0ms, {Reading(BarcodeType::kQR, "first")});
    EXPECT_THAT(frameAt(600ms, {Reading(BarcodeType::kQR, "second")}),
                ElementsAre(AllOf(HasText("second"), Not(isCached)), AllOf(HasText("first"), isCached)));
    // The first symbol was last read 1200 ms ago, beyond the lifetime of 1 s. Its delivery from
    // the cache at 600 ms did not renew it.
    EXPECT_THAT(frameAt(1200ms, {Reading(BarcodeType::kQR, "second")}), ReadsOnly("second"));
    EXPECT_THAT(frameAt(2300ms, {}), IsEmpty());
}

// A QR message spread over several symbols is one result, in sequence order, once every symbol has been seen.
TEST(History, JoinsTheSymbolsOfAQrMessage) {
    const auto frameOf = [](std::initializer_list<int> indexes) {
        // Sequence numbers start at 1, so entry 0 is only a filler. The symbols stand at x 130,
        // 350 and 570.
        constexpr std::string_view kParts[] = {"", "Seat ", "23A, ", "gate 7"};
        Scene scene(700, 260);
        for (const int index : indexes)
            scene.Place(BARCODE_QRCODE, kParts[index],
                        {.structuredAppend = {index, 3, "77"}, .centre = ZVPoint{130.f + 220 * (index - 1), 130}});
        return scene.Photograph();
    };
    Config merging = ConfigFor({DecoderType::kQR});
    merging[DecoderType::kQR].multiPartMerge = true;

    EXPECT_THAT(Scan(frameOf({3, 1, 2}), merging), ReadsOnly("Seat 23A, gate 7"));
    // The finished message is forgotten, so collecting starts again. Parts 2 and 3 arrive over
    // several frames, the repeats in the third frame do no harm, and part 1 completes the text.
    EXPECT_THAT(Scan(frameOf({2}), merging), IsEmpty());
    EXPECT_THAT(Scan(frameOf({3}), merging), IsEmpty());
    EXPECT_THAT(Scan(frameOf({2, 3}), merging), IsEmpty());
    EXPECT_THAT(Scan(frameOf({1}), merging), ReadsOnly("Seat 23A, gate 7"));
    EXPECT_THAT(Scan(frameOf({1}), merging), IsEmpty());

    EXPECT_THAT(Scan(frameOf({3, 1, 2}), ConfigFor({DecoderType::kQR})), testing::SizeIs(3));
}

}  // namespace
}  // namespace NSZentrova
