#include <numeric>
#include <random>

#include "foundation/geometry.h"
#include "linear/databar/block_geometry.h"
#include "linear/databar/databar14.h"
#include "linear/gtin.h"
#include "linear/read_region.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using testing::ElementsAre;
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

// The rows of a stacked symbol are low, and in a frame the regions may cut it into rows and halves of rows, of which
// none holds both halves of the symbol. The quickest speed must read it as the others do.
TEST(Databar, ReadsAStackedSymbolThatTheRegionsCutIntoPieces) {
    struct Case {
        std::string_view digits;
        float pitch;
        float degrees;
        int frameWidth;
        int frameHeight;
        ZVPoint centre;
    };
    for (const Case& c : {Case{"5355226647491", 4.14f, 90, 480, 499, {366, 300}},
                          Case{"3115916000864", 5.47f, 117, 505, 637, {261, 286}},
                          Case{"3910658950959", 5.33f, 217, 625, 564, {213, 234}}})
        for (const int speed : {0, 2}) {
            Config config = AllDatabar();
            config.decodingSpeed = speed;
            const RenderOptions options{.pitch = c.pitch,
                                        .degrees = c.degrees,
                                        .centre = c.centre,
                                        .frameWidth = c.frameWidth,
                                        .frameHeight = c.frameHeight};
            EXPECT_THAT(Scan(Render(BARCODE_DBAR_STK, c.digits, options), config),
                        ReadsOnly(GtinElement(std::string(c.digits))))
                << c.digits << " at speed " << speed;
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

// Blocks that meet compare by how far their bars lean from upright, whichever way: blocks that lean alike either way
// are side by side, blocks whose leans differ by more than 0.3 radians are not.
TEST(Databar, BlocksSideBySideLeanAlikeEitherWay) {
    const auto blockAt = [](ZVPoint origin, float angle) {
        const ZVPoint along = Direction(angle) * 30;
        const ZVPoint down = Perpendicular(Direction(angle)) * 20;
        linear::ZVCharacterBlock block;
        block.first = {.start = origin, .end = origin + along, .outerStart = origin, .outerEnd = origin + along};
        block.last = {.start = origin + down,
                      .end = origin + along + down,
                      .outerStart = origin + down,
                      .outerEnd = origin + along + down};
        return block;
    };
    const struct {
        float first;  // reading directions, in radians
        float second;
        int alongside;
    } cases[] = {{-0.2f, 0.2f, 1}, {0, 0.29f, 1}, {0, 0.31f, 0}, {0, 0.4f, 0}};
    for (const auto& [first, second, alongside] : cases) {
        const linear::ZVCharacterBlock a = blockAt({100, 100}, first);
        const linear::ZVCharacterBlock b = blockAt(a.first.end, second);  // begins where a ends
        const linear::Neighbourhood place = linear::BlocksNearbyWithDirection(a, b);
        EXPECT_EQ(place.alongside, alongside) << first << " " << second;
        EXPECT_EQ(place.stacked, 0) << first << " " << second;
    }
}

// A finder whose elements stray by more than 0.7 modules on average (up to the first that strays by more than one)
// ends the search along its line, so that a symbol further on is not looked for there. One that strays by more than a
// module early on is only no finder.
TEST(Databar, AFinderThatStraysTooFarOnAverageEndsItsLine) {
    constexpr int kPixelsPerModule = 10;
    const Modules modules = Encode(BARCODE_DBAR_OMN, "0123456789012");
    std::vector<int> symbol;  // in pixels, from the first bar
    for (int x = 0, run = 0; x < modules.width; ++x, ++run)
        if (x + 1 == modules.width || modules.At(x + 1, 0) != modules.At(x, 0)) {
            symbol.push_back((run + 1) * kPixelsPerModule);
            run = -1;
        }
    if (!modules.At(0, 0)) symbol.erase(symbol.begin());  // the left guard's space
    constexpr int kLeftFinder = 9;                        // after the guard bar and the left character
    ASSERT_THAT(std::span(symbol).subspan(kLeftFinder, 5), ElementsAre(10, 30, 90, 10, 10));

    const Config config = ConfigFor({kDatabar14});
    const struct {
        std::array<int, 5> finder;  // of the symbol before the clean one
        size_t startsOfTheCleanSymbol;
    } cases[] = {{{10, 30, 90, 10, 10}, 2}, {{2, 36, 81, 19, 5}, 0}, {{5, 21, 81, 22, 22}, 2}};
    for (const auto& [finder, startsOfTheCleanSymbol] : cases) {
        std::vector<int> row{20 * kPixelsPerModule};  // quiet zone, then the altered symbol, a gap and a clean one
        row.insert(row.end(), symbol.begin(), symbol.end());
        std::ranges::copy(finder, row.begin() + 1 + kLeftFinder);
        row.push_back(30 * kPixelsPerModule);
        const int cleanSymbol = std::accumulate(row.begin(), row.end(), 0);
        row.insert(row.end(), symbol.begin(), symbol.end());
        row.push_back(20 * kPixelsPerModule);
        const int width = std::accumulate(row.begin(), row.end(), 0);
        ZVImage image = ZVImage::Filled(width, 5, 255);
        for (int x = 0, run = 0, end = row[0]; x < width; ++x) {
            while (x >= end) end += row[++run];
            for (int y = 0; y < 5; ++y) image.At(x, y) = run % 2 != 0 ? 0 : 255;
        }

        ScanLine line(image, {0, 2}, {static_cast<float>(width), 2}, 0.5f);
        line.GetElementsByThreshold(128);
        const linear::ScanContext context{.image = image, .config = config};
        linear::CharacterCache starts;
        linear::Databar14(context).CheckStartOnLine(line, starts);
        EXPECT_EQ(std::ranges::count_if(starts, [&](const auto& start) { return start.span.start.x > cleanSymbol; }),
                  startsOfTheCleanSymbol)
            << testing::PrintToString(finder);
    }
}

}  // namespace
}  // namespace NSZentrova
