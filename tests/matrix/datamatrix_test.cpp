#include "matrix/datamatrix/datamatrix.h"

#include "matrix/datamatrix/bit_stream.h"
#include "matrix/datamatrix/decoder.h"
#include "matrix/datamatrix/detector/grid_fit.h"
#include "matrix/datamatrix/detector/sampler.h"
#include "matrix/datamatrix/placement.h"
#include "matrix/support.h"

namespace NSZentrova::datamatrix {
namespace {

using testing::Contains;
using testing::Optional;
using testing::Pair;

constexpr int kSizesOfEncoder = 48;

std::optional<BaseResult> Decode(std::string_view text, const RenderOptions& options = {}) {
    return DecodeBits(ToGrid(Encode(BARCODE_DATAMATRIX, text, options)), "");
}

std::optional<BaseResult> Parse(const std::vector<uint8_t>& codewords) { return ParseBitStream(codewords, ""); }

std::vector<BaseResult> ScanDatamatrix(const ZVImage& image) { return Scan(image, {DecoderType::kDatamatrix}); }

// The encoder numbers the sizes as our table does.
std::string TextFilling(int size) { return Letters(AllVersions()[size - 1].DataCodewords()); }

TEST(DatamatrixDecoder, ReadsEverySize) {
    for (int size = 1; size <= kSizesOfEncoder; ++size) {
        Modules modules = Encode(BARCODE_DATAMATRIX, TextFilling(size), {.option2 = size});
        modules.Flip(2, 2);
        EXPECT_THAT(DecodeBits(ToGrid(modules), ""), Optional(HasText(TextFilling(size)))) << size;
    }
}

TEST(DatamatrixDecoder, AcceptsBothOrdersOfTheLargestSizesCheckWords) {
    const DMVersion& version = *VersionForDimensions(144, 144, 0);
    auto codewords = GetCodewords(ToGrid(Encode(BARCODE_DATAMATRIX, Letters(900), {.option2 = 24})), version);
    const auto data = CorrectDataBlocks(codewords, version);
    ASSERT_TRUE(data);
    int ordersAccepted = 0;
    for (int shift = 0; shift < 10; ++shift) {
        ordersAccepted += CorrectDataBlocks(codewords, version) == data;
        for (auto row = codewords.begin() + 1558; row != codewords.end(); row += 10)
            std::rotate(row, row + 1, row + 10);
    }
    EXPECT_EQ(ordersAccepted, 2);
}

TEST(DatamatrixBitStream, ReadsEveryEncodation) {
    const std::string binary(300, '\x90');
    for (const std::string_view text : std::initializer_list<std::string_view>{
             "0123456789", "C40 TEXT WITH! a\tSHIFT \xC4 AND MORE CAPITALS", "lower text with_One {shift} and more",
             "X12*>\rX12*>\rX12*>\r", "EDI:;<=?EDI:;<=?EDI:;<=?", "EDI:;<=?EDI:;<=?E and on", "\xE9",
             "\x80\x81\x82\x83\x84", binary, "[)>\03605\035macro\036\004", "[)>\03606\035macro\036\004"}) {
        const auto result = Decode(text);
        ASSERT_TRUE(result) << text;
        EXPECT_EQ(AsText(result->binaryData), text);
    }
}

TEST(DatamatrixBitStream, KeepsASeparatorAfterAShortField) {
    const auto result = Decode("[10]AB[21]123", {.gs1 = true});
    ASSERT_THAT(result, Optional(HasText("10AB\03521123")));
    EXPECT_TRUE(result->gs1);
    EXPECT_THAT(result->extra, Contains(Pair("gs1", "1")));
}

// Where it stands tells whether an FNC1 marks GS1 data or separates fields.
TEST(DatamatrixBitStream, MarksGs1DataByTheFirstFunction1) {
    const struct {
        std::vector<uint8_t> codewords;
        std::string_view text;
        bool gs1;
    } kCases[] = {
        {{232, 142}, "12", true},
        {{66, 232, 142}, "A12", true},
        {{66, 67, 232, 142},
         "AB\xE8"
         "12",
         false},
        {{66, 67, 68, 69, 232, 142}, "ABCD12", true},
        {{66, 67, 68, 69, 70, 232, 142}, "ABCDE12", true},
        {{66, 67, 68, 69, 70, 71, 232, 142},
         "ABCDEF\xE8"
         "12",
         false},
    };
    for (const auto& [codewords, text, gs1] : kCases) {
        const auto result = Parse(codewords);
        ASSERT_TRUE(result) << text;
        EXPECT_EQ(AsText(result->binaryData), text);
        EXPECT_EQ(result->gs1, gs1) << text;
    }
}

TEST(DatamatrixBitStream, LeavesHeadersOutOfTheText) {
    for (const int eci : {3, 170}) EXPECT_THAT(Decode("text", {.eci = eci}), Optional(HasText("text"))) << eci;
    EXPECT_THAT(Decode("text", {.structuredAppend = {2, 3, "65066"}}), Optional(HasText("text")));
    EXPECT_THAT(Decode("text", {.outputOptions = READER_INIT}), Optional(HasText("text")));
}

// Hand-built, as no encoder writes these: a C40 pair packs (a, b, c) as 1600 a + 40 b + c + 1.
TEST(DatamatrixBitStream, ShiftsOnlyWhatTheShiftReaches) {
    const struct {
        std::vector<uint8_t> codewords;
        std::string_view text;
    } kCases[] = {
        {{230, 17, 172}, "\x81 "},            // C40 shift 3, value 33, then a space
        {{230, 18, 155, 0, 124}, "\x87`  "},  // C40 shift 3 with value 39, and with value 0 across a pair
        {{235, 230, 89, 233}, "ABC"},         // an upper shift before a latch to C40 is lost
        {{235, 238, 89, 233}, "ABC"},         // and before a latch to X12
        {{235, 142, 66}, "12\xC1"},           // but digits leave it for the next character
    };
    for (const auto& [codewords, bytes] : kCases) {
        const auto result = Parse(codewords);
        ASSERT_TRUE(result) << testing::PrintToString(codewords);
        EXPECT_EQ(AsText(result->binaryData), bytes) << testing::PrintToString(codewords);
    }
}

TEST(DatamatrixBitStream, RefusesWhatIsInvalidOrCutShort) {
    EXPECT_FALSE(Parse({66, 0}));
    EXPECT_FALSE(Parse({230, 0x0A, 0xA4}));  // C40 shift 2, value 28
    EXPECT_FALSE(Parse({239, 17, 132}));     // Text shift 3, value 32
    EXPECT_FALSE(Parse({238, 0xFA, 0x01}));  // X12 value 40
    EXPECT_FALSE(Parse({231, 47, 1, 2}));    // three bytes announced
    EXPECT_FALSE(Parse({66, 241, 130}));
    EXPECT_FALSE(Parse({233, 1, 1}));
    EXPECT_FALSE(Decode("text", {.eci = 20000}));  // no character set has that number
    EXPECT_THAT(Parse({66, 230}), Optional(HasText("A")));
}

TEST(Datamatrix, ReadsEveryPose) {
    for (const int size : {3, 11, 28})
        for (const auto& [name, options] : Poses({.option2 = size}))
            EXPECT_THAT(ScanDatamatrix(Render(BARCODE_DATAMATRIX, TextFilling(size), options)),
                        ReadsOnly(BarcodeType::kDatamatrix, TextFilling(size)))
                << size << ' ' << name;
}

TEST(Datamatrix, ReadsEverySizeFromAPicture) {
    for (int size = 1; size <= kSizesOfEncoder; ++size) {
        const std::string text = TextFilling(size);
        Scene scene(720, 720);
        const ZVQuad outline =
            scene.Place(BARCODE_DATAMATRIX, text, {.option2 = size, .pitch = 3.5f, .degrees = 7.f * size});
        const ZVImage image = scene.Photograph();
        if (const DMVersion& version = AllVersions()[size - 1]; version.symbolColumns <= 4 * version.symbolRows) {
            EXPECT_THAT(ScanDatamatrix(image), ReadsOnly(text)) << size;
            continue;
        }
        // The region finder takes longer rectangles for lines of print.
        const ZVRegion region{.corners = outline, .angle = -AngleOf(outline[1] - outline[0])};
        EXPECT_THAT(Datamatrix(image, ConfigFor({DecoderType::kDatamatrix})).Decode(region), Optional(HasText(text)))
            << size;
    }
}

// With the one module of quiet zone that the standard asks for, or none, the picture ends just beyond the symbol. Each
// module is a square of whole pixels, as an encoder prints it; `quarterTurns` turns the picture clockwise.
ZVImage PrintedToTheEdge(const Modules& modules, int pitch, int quarterTurns = 0, int margin = 1) {
    const ZVPointInt size{(modules.width + 2 * margin) * pitch, (modules.height + 2 * margin) * pitch};
    const bool across = quarterTurns % 2 == 1;
    ZVImage image = ZVImage::Filled(across ? size.y : size.x, across ? size.x : size.y, 255);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const ZVPointInt module{x / pitch - margin, y / pitch - margin};
            const bool inside = module.x >= 0 && module.y >= 0 && module.x < modules.width && module.y < modules.height;
            if (!inside || !modules.At(module.x, module.y)) continue;
            const ZVPointInt turned =
                std::array{ZVPointInt{x, y}, ZVPointInt{size.y - 1 - y, x}, ZVPointInt{size.x - 1 - x, size.y - 1 - y},
                           ZVPointInt{y, size.x - 1 - x}}[quarterTurns % 4];
            image.At(turned.x, turned.y) = 0;
        }
    return image;
}

TEST(Datamatrix, ReadsLongNarrowRectanglesCloseToTheEdgeOfThePicture) {
    constexpr int kDmre8x64 = 32;
    constexpr int kDmre8x144 = 36;
    constexpr int kDmre12x88 = 38;
    for (const int size : {kDmre8x64, kDmre8x144, kDmre12x88})
        for (const int pitch : {3, 6, 12}) {
            const ZVImage image =
                PrintedToTheEdge(Encode(BARCODE_DATAMATRIX, "DM32", {.option2 = size, .option3 = DM_DMRE}), pitch);
            for (int speed = 0; speed <= 3; ++speed) {
                Config config = ConfigFor({DecoderType::kDatamatrix});
                config.decodingSpeed = speed;
                EXPECT_THAT(Scan(image, config), ReadsOnly("DM32")) << size << " at " << pitch << " speed " << speed;
            }
        }
}

// Eight rows of two pixels are too few for the modules along a side to be counted, which the outline needs. Encoders
// print such symbols, and one turned a quarter is as common. Their few cells show hardly any grid to the region
// finder, which knows them by their solid sides and the modules alternating along the other two.
TEST(Datamatrix, ReadsThinRectanglesOfTwoPixelModulesAtEveryTurn) {
    constexpr int k8x32 = 26;
    constexpr int kDmre8x48 = 31;
    constexpr int kDmre8x64 = 32;
    constexpr int kDmre8x80 = 33;
    constexpr int kDmre8x120 = 35;
    constexpr int kDmre8x144 = 36;
    for (const int size : {k8x32, kDmre8x48, kDmre8x64, kDmre8x80, kDmre8x120, kDmre8x144}) {
        const Modules modules = Encode(BARCODE_DATAMATRIX, "0123456789", {.option2 = size, .option3 = DM_DMRE});
        for (int quarterTurns = 0; quarterTurns < 4; ++quarterTurns)
            for (int speed = 1; speed <= 3; ++speed) {
                Config config = ConfigFor({DecoderType::kDatamatrix});
                config.decodingSpeed = speed;
                EXPECT_THAT(Scan(PrintedToTheEdge(modules, 2, quarterTurns), config), ReadsOnly("0123456789"))
                    << size << " turned " << quarterTurns * 90 << " speed " << speed;
            }
    }
}

// An encoder's picture may hold the symbol alone, which leaves its region a module short of the border.
TEST(Datamatrix, ReadsASymbolThatFillsThePictureAtEverySpeed) {
    for (const int size : {1, 3, 8})
        for (const int pitch : {4, 8}) {
            const Modules modules = Encode(BARCODE_DATAMATRIX, "HELLO EDGE", {.option2 = size + 2});
            for (int speed = 0; speed <= 3; ++speed) {
                Config config = ConfigFor({DecoderType::kDatamatrix});
                config.decodingSpeed = speed;
                EXPECT_THAT(Scan(PrintedToTheEdge(modules, pitch, 0, 0), config), ReadsOnly("HELLO EDGE"))
                    << size << " at " << pitch << " speed " << speed;
            }
        }
}

// Beyond the picture, and within a pixel of its border, a module reads as black: ink on paper, paper under light ink.
TEST(DatamatrixSampler, ReadsModulesOffThePictureAsBlack) {
    const ZVImage paper = ZVImage::Filled(40, 40, 255);
    for (const bool inverted : {false, true}) {
        const SymbolOutline outline{.corners = ZVRect{-20, 10, 40, 20}.Corners(), .columns = 4, .rows = 2};
        const ModuleGrid bits = SamplePlain(outline, outline.GridToImage(), {paper, 128, inverted});
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(bits(x, y), (x < 2) != inverted) << x << ' ' << y << ' ' << inverted;
    }
}

// The region finder may give a small symbol a direction some degrees off, in a region a little larger than the symbol.
// The outline then turns to the symbol's sides.
TEST(Datamatrix, ReadsASmallSymbolWhoseRegionIsTurnedAside) {
    constexpr int k12x26 = 27;
    for (const float turn : {0.f, -0.1f, 0.1f}) {
        Scene scene(120, 70);
        const ZVQuad outline = scene.Place(BARCODE_DATAMATRIX, "Data Matrix Code", {.option2 = k12x26, .pitch = 2});
        const ZVImage image = scene.Photograph();
        ZVQuad corners = outline;
        const ZVPoint along = Direction(turn);
        for (ZVPoint& corner : corners) {
            const ZVPoint offset = corner - outline.Centre();
            corner = outline.Centre() + (along * offset.x + Perpendicular(along) * offset.y) * 1.2f;
        }
        const ZVRegion region{.corners = corners, .angle = -AngleOf(corners[1] - corners[0])};
        Config config = ConfigFor({DecoderType::kDatamatrix});
        config.decodingSpeed = 1;
        EXPECT_THAT(Datamatrix(image, config).Decode(region), Optional(HasText("Data Matrix Code"))) << turn;
    }
}

TEST(Datamatrix, IsLocatedFromItsTopLeft) {
    Scene scene(400, 400);
    const ZVQuad outline = scene.Place(BARCODE_DATAMATRIX, "where am I", {.pitch = 10, .degrees = 160});
    const auto results = ScanDatamatrix(scene.Photograph());
    ASSERT_THAT(results, ReadsOnly("where am I"));
    ExpectCorners(results[0].location, outline, 3);
}

TEST(Datamatrix, ReadsDotsAsADirectPartMark) {
    Config config = ConfigFor({DecoderType::kDatamatrix});
    config.decodingSpeed = 1;
    config[DecoderType::kDatamatrix].dpmMode = 1;
    for (const bool inverted : {false, true}) {
        const RenderOptions options{
            .dotSize = 0.7f, .pitch = 8, .degrees = 20, .noise = 5, .ink = 120, .inverted = inverted};
        EXPECT_THAT(Scan(Render(BARCODE_DATAMATRIX, "PART 0815-4711", options), config), ReadsOnly("PART 0815-4711"));
    }
}

// Clears the outermost ring of modules.
Modules WithoutSides(Modules modules) {
    for (int y = 0; y < modules.height; ++y)
        for (int x = 0; x < modules.width; ++x)
            if (x == 0 || y == 0 || x == modules.width - 1 || y == modules.height - 1) modules.Set(x, y, false);
    return modules;
}

TEST(Datamatrix, ReadsASymbolThatHasLostItsSides) {
    for (const int size : {6, 11}) {  // one data region, and four whose inner frames remain
        const Modules modules = WithoutSides(Encode(BARCODE_DATAMATRIX, TextFilling(size), {.option2 = size}));
        EXPECT_THAT(ScanDatamatrix(Render(modules, {.pitch = 5, .degrees = 100})), ReadsOnly(TextFilling(size)))
            << size;
    }
}

TEST(Datamatrix, FitsARectangleAsARectangle) {
    // The encoder lacks 26 x 32, the one rectangle that is square enough to be fitted; only its frames matter here.
    Modules modules{32, 26, std::vector<uint8_t>(32 * 26)};
    const std::string noise = Letters(32 * 26);
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 32; ++x) {
            bool dark = noise[y * 32 + x] % 2 == 0;
            if (y == 0 || x % 16 == 15) dark = y == 0 ? x % 2 == 0 : y % 2 == 1;
            modules.Set(x, y, dark || y == 25 || x % 16 == 0);
        }
    }
    Scene scene(300, 300);
    const ZVQuad whole = scene.Place(modules, {.pitch = 6});
    const ZVImage image = scene.Photograph();
    const ZVPoint column = (whole[1] - whole[0]) / 32;
    const auto fitted =
        AnalyzeGrid({whole[0] + column, whole[1] - column, whole[2] - column, whole[3] + column}, {image, 128});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(std::pair(fitted->columns, fitted->rows), std::pair(32, 26));
    ExpectCorners(fitted->corners, whole, 1);
}

}  // namespace
}  // namespace NSZentrova::datamatrix
