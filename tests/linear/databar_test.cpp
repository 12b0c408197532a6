#include <random>

#include "foundation/geometry.h"
#include "linear/gtin.h"
#include "linear/read_region.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using testing::IsEmpty;

Config AllDatabar() { return ConfigFor({kDatabar14, kDatabarLimited, kDatabarExpanded}); }

std::string GtinElement(const std::string& digits) { return "01" + digits + GtinCheckDigit(digits); }

std::string RandomDigits(std::mt19937& random, size_t count) {
    std::string digits(count, '0');
    for (char& digit : digits) digit = static_cast<char>('0' + random() % 10);
    return digits;
}

// Enough numbers to meet every group of characters, every finder and most check characters.
TEST(Databar, ReadsAnyGtinEitherWayUp) {
    std::mt19937 random(1);
    std::vector<std::string> numbers{"0000000000000", "1999999999999", "1764576291551"};
    while (numbers.size() < 200) numbers.push_back(std::to_string(random() % 2) + RandomDigits(random, 12));
    for (size_t i = 0; i < numbers.size(); ++i) {
        const bool upsideDown = i % 2 != 0;
        EXPECT_THAT(ReadRegion(Encode(BARCODE_DBAR_LTD, numbers[i]), AllDatabar(), upsideDown),
                    ReadsOnly(BarcodeType::kDatabarLimited, GtinElement(numbers[i])));
        std::ranges::reverse(numbers[i]);
        EXPECT_THAT(ReadRegion(Encode(BARCODE_DBAR_OMN, numbers[i]), AllDatabar(), upsideDown),
                    ReadsOnly(BarcodeType::kDatabar14, GtinElement(numbers[i])));
    }
}

// Every finder sequence, and every way in which rows are reversed or left short.
TEST(Databar, ReadsExpandedSymbolsOfEverySizeAndStacking) {
    std::mt19937 random(2);
    for (size_t length = 1; length <= 68; length += 3) {
        const std::string data = RandomDigits(random, length);
        for (const int pairsPerRow : {1, 2, 3, 4, 11}) {
            const RenderOptions options{.option2 = pairsPerRow, .pitch = 2.5f, .degrees = length % 2 ? 4.f : 184.f};
            EXPECT_THAT(Scan(Render(BARCODE_DBAR_EXPSTK, "[91]" + data, options), AllDatabar()),
                        ReadsOnly(BarcodeType::kDatabarExpanded, "91" + data))
                << pairsPerRow << " pairs in a row";
        }
    }
}

TEST(Databar, KeepsSeparatorsInTheBytesOnly) {
    const auto results = ReadRegion(Encode(BARCODE_DBAR_EXP, "[10]A1[21]b"), AllDatabar());
    ASSERT_THAT(results, ReadsOnly("10A121b"));
    EXPECT_EQ(AsText(results[0].binaryData), "10A1\03521b");
    EXPECT_THAT(results[0].extra, testing::ElementsAre(testing::Pair("gs1", "1")));
}

TEST(Databar, LocatesEveryFormAtAnyAngleAndInPerspective) {
    const std::pair<int, std::string_view> symbols[] = {
        {BARCODE_DBAR_OMN, "0950110153000"},      {BARCODE_DBAR_STK, "0950110153000"},
        {BARCODE_DBAR_OMNSTK, "0950110153000"},   {BARCODE_DBAR_LTD, "0950110153000"},
        {BARCODE_DBAR_EXP, "[01]09501101530003"}, {BARCODE_DBAR_EXPSTK, "[01]09501101530003"}};
    for (const auto& [symbology, text] : symbols) {
        for (const float degrees : {0.f, 70.f, 160.f, 290.f}) {
            SCOPED_TRACE(testing::Message() << "symbology " << symbology << " at " << degrees);
            Scene scene(700, 700);
            const ZVQuad outline = scene.Place(symbology, text, {.degrees = degrees, .tilt = 0.1f});
            const auto results = Scan(scene.Photograph({.blur = 0.8f, .noise = 2}), AllDatabar());
            ASSERT_THAT(results, ReadsOnly("0109501101530003"));
            EXPECT_GT(IntersectionArea(results[0].location, outline), 0.75f * ZVPolygonArea(outline));
            EXPECT_LT(ZVPolygonArea(results[0].location), 1.25f * ZVPolygonArea(outline));
            EXPECT_TRUE(ZVIsClockwise(results[0].location));
        }
    }
}

TEST(Databar, RefusesHalvesOfDifferentSymbols) {
    const struct {
        int symbology;
        std::string_view left, right;
        int seam;  // between two characters, in modules
    } cases[] = {{BARCODE_DBAR_OMN, "0950110153000", "0361234567890", 48},
                 {BARCODE_DBAR_LTD, "0950110153000", "0361234567890", 46},
                 {BARCODE_DBAR_EXP, "[10]1234", "[10]1299", 51}};
    for (const auto& [symbology, left, right, seam] : cases) {
        Modules spliced = Encode(symbology, left);
        const Modules other = Encode(symbology, right);
        for (int x = seam; x < spliced.width; ++x) spliced.Set(x, 0, other.At(x, 0));
        EXPECT_THAT(ReadRegion(spliced, AllDatabar()), IsEmpty()) << left;
    }
}

// Two symbols of the same size have the same finders; the chain of each follows its own, even when they stand close.
TEST(Databar, ReadsNeighbouringExpandedSymbolsApart) {
    for (const int symbology : {BARCODE_DBAR_EXP, BARCODE_DBAR_EXPSTK})
        for (const int gap : {10, 20, 40}) {
            constexpr float kPitch = 3;
            const Modules left = Encode(symbology, "[01]03212345678906[10]A1");
            const float width = left.width * kPitch;
            Scene scene(Round(2 * width + (gap + 40) * kPitch), 240);
            for (const auto& [text, x] : {std::pair{"[01]03212345678906[10]A1", 20 * kPitch + width / 2},
                                          {"[01]09501101530003[21]XY9", 20 * kPitch + width * 1.5f + gap * kPitch}})
                scene.Place(symbology, text, {.pitch = kPitch, .centre = ZVPoint{x, 120}});
            EXPECT_THAT(
                Scan(scene.Photograph(), {kDatabarExpanded}),
                testing::UnorderedElementsAre(HasText("010321234567890610A1"), HasText("010950110153000321XY9")))
                << symbology << " " << gap << " modules apart";
        }
}

}  // namespace
}  // namespace NSZentrova
