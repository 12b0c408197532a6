#include "matrix/dotcode/dotcode.h"

#include <numeric>

#include "matrix/dotcode/dot_block.h"

#include "matrix/support.h"

namespace NSZentrova {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

std::vector<BaseResult> ScanDotcode(const ZVImage& image) { return Scan(image, {DecoderType::kDotcode}); }

// The search works in blocks of 64 pixels, so the frame holds a few of them.
std::vector<BaseResult> RoundTrip(std::string_view text, RenderOptions options = {}) {
    if (options.frameWidth == 0) std::tie(options.frameWidth, options.frameHeight) = std::pair(480, 360);
    return ScanDotcode(Render(BARCODE_DOTCODE, text, options));
}

TEST(Dotcode, ReadsEveryCharacterSet) {
    std::string ascii(128, '\0');
    std::iota(ascii.begin(), ascii.end(), 0);
    for (const std::string& text : {std::string("1234567890123456"), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                                    std::string("lower case text"), std::string("Mixed Case, 12 digits 345678!"),
                                    std::string("tab\there\x1c"
                                                "fs\x1dgs\x1ers"),
                                    std::string("line\r\nbreak"), std::string("A\x01\x02\x03 controls\x7f"), ascii,
                                    std::string("caf\xe9 na\xefve"), std::string(12, '\xff') + "binary",
                                    std::string("ABCDEFGHIJKLM\xC1NOPQRSTUVWXYZ"),
                                    std::string("0123456789\xe9"
                                                "0123456789")}) {
        const auto results = RoundTrip(text);
        ASSERT_EQ(results.size(), 1U) << text;
        EXPECT_EQ(AsText(results[0].binaryData), text);
        EXPECT_EQ(results[0].barcodeTypeName, "Dotcode");
        EXPECT_THAT(results[0].extra, IsEmpty()) << text;
    }
}

TEST(Dotcode, ReadsAnExtendedChannel) {
    for (const auto& [eci, characterSet] : {std::pair{7, "ISO-8859-5"}, std::pair{26, "UTF-8"}, std::pair{899, ""}}) {
        const auto results = RoundTrip("\xd0\x96 in a channel", {.unicode = true, .eci = eci});
        if (*characterSet == '\0') {
            EXPECT_THAT(results, IsEmpty()) << eci;  // no character set has that number
            continue;
        }
        ASSERT_EQ(results.size(), 1U) << eci;
        EXPECT_EQ(results[0].textualData, "\xd0\x96 in a channel");
        EXPECT_EQ(results[0].characterSet, characterSet);
    }
}

TEST(Dotcode, ReadsTheDataOfASequenceOrACommandForTheReader) {
    for (const auto& [index, count] : {std::pair{2, 3}, std::pair{12, 35}}) {
        RenderOptions part;
        part.structuredAppend = {.index = index, .count = count};
        EXPECT_THAT(RoundTrip("PART", part), ReadsOnly("PART")) << index;
        EXPECT_THAT(RoundTrip("part", part), ReadsOnly("part")) << index;
        // Data that end in set C, and a symbol wider than its data, which pads them before the place.
        EXPECT_THAT(RoundTrip("2059747792", part), ReadsOnly("2059747792")) << index;
        part.option2 = 40;
        EXPECT_THAT(RoundTrip("PART", part), ReadsOnly("PART")) << index;
    }
    EXPECT_THAT(RoundTrip("PROGRAM THE READER", {.outputOptions = READER_INIT}), ReadsOnly("PROGRAM THE READER"));
}

TEST(Dotcode, ReadsGs1) {
    // Only a field of variable length ends with a separator.
    for (const auto& [text, read] :
         {std::pair{"[01]09501101530003[17]250630[10]AB12", "01095011015300031725063010AB12"},
          std::pair{"[10]AB12[21]XYZ",
                    "10AB12\x1d"
                    "21XYZ"}}) {
        const auto results = RoundTrip(text, {.gs1 = true});
        ASSERT_EQ(results.size(), 1U) << text;
        EXPECT_EQ(AsText(results[0].binaryData), read);
        EXPECT_THAT(results[0].extra, ElementsAre(Pair("gs1", "1")));
    }
}

// An encoder marks data that begins with two digits but is not GS1 with a leading function 1. A digit followed by
// any other character needs no mark: such data is not GS1.
TEST(Dotcode, MarksOnlyGs1DataAsGs1) {
    for (const std::string text : {"1ABC", "1a", "0~", "12ABC", "A1"}) {
        const auto results = RoundTrip(text, {});
        ASSERT_EQ(results.size(), 1U) << text;
        EXPECT_EQ(AsText(results[0].binaryData), text);
        EXPECT_TRUE(results[0].extra.empty()) << text;
    }
}

TEST(Dotcode, ReadsEverySizeAndPose) {
    for (const int columns : {9, 20, 40})
        EXPECT_THAT(RoundTrip("SIZE" + std::to_string(columns), {.option2 = columns}),
                    ReadsOnly("SIZE" + std::to_string(columns)))
            << columns;
    // A block must hold a few rows of dots, and blur must leave some of their edges.
    for (auto [name, options] : Poses()) {
        if (name == "large") options.pitch = 8;
        if (name == "blurred") options.pitch = 6;
        EXPECT_THAT(RoundTrip("Lot 42, bin 7", options), ReadsOnly("Lot 42, bin 7")) << name;
    }
    // These masks leave the first column of the smallest symbols without a dot.
    for (const auto& [text, mask] : {std::pair{"Tt", 0}, std::pair{"m;", 3}})
        EXPECT_THAT(RoundTrip(text, {.option3 = (mask + 1) << 8}), ReadsOnly(text)) << text;
}

// Close up a block holds too few dots, and blur wears their edges; no speed may read less than a faster one.
TEST(Dotcode, ReadsCloseUpAndBlurredSymbolsAtEverySpeed) {
    const std::vector<std::pair<std::string_view, RenderOptions>> kCases{
        {"close", {.pitch = 16}},
        {"closer", {.pitch = 20, .degrees = 17}},
        {"blurred", {.pitch = 2.5f, .frameWidth = 800, .frameHeight = 600, .blur = 1}},
        {"more blurred", {.pitch = 3, .frameWidth = 800, .frameHeight = 600, .blur = 1.2f}},
    };
    for (const std::string_view text : {"Hello DotCode 123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh"})
        for (const auto& [name, options] : kCases)
            for (const float degrees : {options.degrees, options.degrees + 17}) {
                RenderOptions turned = options;
                turned.degrees = degrees;
                const ZVImage image = Render(BARCODE_DOTCODE, text, turned);
                for (int speed = 0; speed <= 3; ++speed) {
                    Config config = ConfigFor({DecoderType::kDotcode});
                    config.decodingSpeed = speed;
                    EXPECT_THAT(Scan(image, config), ReadsOnly(text))
                        << name << ' ' << degrees << " at speed " << speed;
                }
            }
}

// Dots of a pixel or two are too small for the dot search as they are, and an encoder's own pixels, crosses of three
// pixels four apart, were read at only one of the four places a symbol could stand on the pixels.
TEST(Dotcode, ReadsDotsOfAPixelOrTwoWhereverTheyStand) {
    constexpr std::string_view kText = "Zentrova reads DotCode 0123";
    for (const auto& [pitch, degrees] : {std::pair{1.5f, 0.f}, {1.5f, 180.f}, {2.f, 90.f}, {2.f, 7.f}})
        EXPECT_THAT(RoundTrip(kText, {.pitch = pitch, .degrees = degrees}), ReadsOnly(kText))
            << pitch << " pixels at " << degrees << " degrees";

    const Modules modules = Encode(BARCODE_DOTCODE, kText);
    for (const int shift : {0, 1, 2, 3}) {
        ZVImage image = ZVImage::Filled(480, 360, 255);
        const ZVPointInt corner{100 + shift, 100 + shift};
        for (int row = 0; row < modules.height; ++row)
            for (int column = 0; column < modules.width; ++column) {
                if (!modules.At(column, row)) continue;
                const ZVPointInt centre = corner + ZVPointInt{4 * column + 2, 4 * row + 2};
                for (const ZVPointInt arm :
                     {ZVPointInt{0, 0}, ZVPointInt{1, 0}, ZVPointInt{-1, 0}, ZVPointInt{0, 1}, ZVPointInt{0, -1}})
                    image.At(centre.x + arm.x, centre.y + arm.y) = 0;
            }
        EXPECT_THAT(ScanDotcode(image), ReadsOnly(kText)) << "shifted by " << shift;
    }
}

// The levels of a small picture are padded with copies of its last rows and columns, which drew the outermost dots of
// a symbol printed to the picture's edge out into bars.
TEST(Dotcode, ReadsASymbolThatFillsThePictureAtEverySpeed) {
    constexpr std::string_view kText = "Zentrova reads DotCode 0123";
    for (const float pitch : {2.f, 3.f, 4.f, 6.f}) {
        RenderOptions options{.pitch = pitch};
        const ZVPoint size = PrintedSize(BARCODE_DOTCODE, kText, options);
        options.frameWidth = Round(size.x);
        options.frameHeight = Round(size.y);
        const ZVImage picture = Render(BARCODE_DOTCODE, kText, options);
        for (int speed = 0; speed <= 3; ++speed) {
            Config config = ConfigFor({DecoderType::kDotcode});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(picture, config), ReadsOnly(kText)) << pitch << " pixels a module, speed " << speed;
        }
    }
}

TEST(Dotcode, IsLocatedClockwise) {
    Scene scene(480, 360);
    const ZVQuad outline = scene.Place(BARCODE_DOTCODE, "WHERE", {.pitch = 6, .degrees = 30});
    const auto results = ScanDotcode(scene.Photograph());
    ASSERT_THAT(results, ReadsOnly("WHERE"));
    EXPECT_TRUE(ZVIsClockwise(results[0].location));
    EXPECT_GT(IntersectionArea(results[0].location, outline), 0.8f * ZVPolygonArea(outline));
}

TEST(Dotcode, ReadsEverySymbolOfAFrame) {
    Scene scene(640, 360);
    scene.Place(BARCODE_DOTCODE, "LEFT ONE", {.pitch = 5, .centre = ZVPoint{160, 180}});
    scene.Place(BARCODE_DOTCODE, "RIGHT ONE", {.pitch = 5, .degrees = 90, .centre = ZVPoint{480, 180}});
    EXPECT_THAT(ScanDotcode(scene.Photograph()), UnorderedElementsAre(HasText("LEFT ONE"), HasText("RIGHT ONE")));
}

// A block's greys come from every fourth pixel of every fourth row, and their middle is truncated; an area that does
// not lie in the image gets the whole range with 128 as its middle.
TEST(Dotcode, TakesTheGreysOfABlockFromItsSamples) {
    using testing::FieldsAre;
    ZVImage image = ZVImage::Filled(128, 128, 141);
    image.At(68, 72) = 100;  // sampled
    image.At(69, 72) = 0;    // between the samples
    EXPECT_THAT(dotcode::SampledGreyRange(image, {64, 64, 64, 64}), FieldsAre(100, 141, 120));
    EXPECT_THAT(dotcode::SampledGreyRange(image, {96, 96, 64, 64}), FieldsAre(0, 255, 128));
}

TEST(Dotcode, FindsNothingWithoutDots) {
    EXPECT_THAT(ScanDotcode(ZVImage::Filled(320, 240, 200)), IsEmpty());
    EXPECT_THAT(ScanDotcode(Render(BARCODE_QRCODE, "Squares, not dots", {.frameWidth = 480, .frameHeight = 360})),
                IsEmpty());
}

}  // namespace
}  // namespace NSZentrova
