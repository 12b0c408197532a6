#include "matrix/qr/qr.h"

#include "matrix/qr/bit_stream.h"
#include "matrix/qr/decoder.h"
#include "matrix/support.h"

namespace NSZentrova::qr {
namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::Optional;
using testing::Pair;
using testing::SizeIs;
using testing::UnorderedElementsAre;

std::optional<BaseResult> Decode(const Modules& modules, std::string_view characterSet = "") {
    return DecodeBits(ToGrid(modules), *ProvisionalVersionForDimension(modules.width), characterSet);
}

std::optional<BaseResult> Parse(std::string_view bits, int version = 1) {
    return ParseBitStream(PackBits(bits), *VersionForNumber(version), "");
}

std::vector<BaseResult> ScanQR(const ZVImage& image, int speed = 2) {
    Config config = ConfigFor({DecoderType::kQR, DecoderType::kQRMicro});
    config.decodingSpeed = speed;
    return Scan(image, config);
}

TEST(QRDecoder, ReadsEveryVersionLevelAndMask) {
    for (int version = 1; version <= 40; ++version) {
        for (int level = 1; level <= 4; ++level) {
            const std::string text = Letters(version * version / 2 + 5);
            const int mask = (version + level) % 8 + 1;
            Modules modules =
                Encode(BARCODE_QRCODE, text, {.option1 = level, .option2 = version, .option3 = mask << 8});
            modules.Flip(modules.width - 1, modules.height - 1);
            EXPECT_THAT(Decode(modules), Optional(HasText(text))) << version << " at level " << level;
        }
    }
}

TEST(QRDecoder, ReadsEveryMicroVersionFilledToItsLastBit) {
    const struct {
        int version, level;
        std::string_view text;
    } cases[] = {{1, 1, "12345"},
                 {1, 1, "7"},
                 {2, 1, "0123456789"},
                 {2, 2, "AB-12"},
                 {3, 1, "ninebytes"},
                 {3, 2, "123456789012345678"},
                 {4, 1, "mixed 0123456789"},
                 {4, 2, "HELLO WORLD"},
                 {4, 3, "short"}};
    int mask = 0;
    for (const auto& [version, level, text] : cases) {
        const RenderOptions options{.option1 = level, .option2 = version, .option3 = (mask++ % 4 + 1) << 8};
        EXPECT_THAT(Decode(Encode(BARCODE_MICROQR, text, options)), Optional(HasText(text)));
    }
}

// M1's two check codewords only detect errors: a repaired reading would as often be another symbol's.
TEST(QRDecoder, RepairsNoMicroVersionM1) {
    for (const int version : {1, 2}) {
        Modules modules = Encode(BARCODE_MICROQR, "1", {.option1 = 1, .option2 = version});
        EXPECT_THAT(Decode(modules), Optional(HasText("1"))) << version;
        modules.Flip(modules.width - 1, modules.height - 1);  // in the first data codeword
        if (version == 1)
            EXPECT_FALSE(Decode(modules));
        else
            EXPECT_THAT(Decode(modules), Optional(HasText("1")));
    }
}

TEST(QRDecoder, NeedsOnlyOneCopyOfTheFormatAndTheVersion) {
    Modules modules = Encode(BARCODE_QRCODE, "spare copies", {.option2 = 7});
    for (int i = 0; i < 6; ++i) {
        modules.Flip(i, 8);
        modules.Flip(modules.width - 11, i);
    }
    EXPECT_THAT(Decode(modules), Optional(HasText("spare copies")));
    for (int i = 0; i < 6; ++i) modules.Flip(i, modules.height - 11);
    EXPECT_FALSE(Decode(modules));
}

TEST(QRBitStream, ConvertsCharacterSets) {
    const struct {
        std::string_view text;
        int eci;
        std::string_view characterSet;
    } cases[] = {{"Grüße", 0, "ISO8859-1"},
                 {"Привет", 7, "ISO-8859-5"},
                 {"€ 10", 26, "UTF-8"},
                 {"plain", 170, "US-ASCII"},
                 {"点茗漢字", 0, ""}};
    for (const auto& [text, eci, characterSet] : cases) {
        const auto result = Decode(Encode(BARCODE_QRCODE, text, {.unicode = true, .eci = eci}));
        ASSERT_THAT(result, Optional(HasText(text)));
        EXPECT_EQ(AsText(result->binaryData), text);
        EXPECT_EQ(result->characterSet, characterSet);
    }
    const Modules bytes = Encode(BARCODE_QRCODE, "a\xE4");
    EXPECT_THAT(Decode(bytes, "ISO-8859-5"), Optional(HasText("aф")));
    EXPECT_EQ(AsText(Decode(bytes, "BINARY").value().binaryData), "a\xE4");
    EXPECT_THAT(Parse("1101 0001 00000001 0001111000000"), Optional(HasText("啊")));
}

TEST(QRBitStream, ReportsGs1AndStructuredAppend) {
    const auto gs1 = Decode(Encode(BARCODE_QRCODE, "[10]ABCDEF%GHIJKL[21]MNOPQR", {.gs1 = true}));
    ASSERT_THAT(gs1, Optional(HasText("10ABCDEF%GHIJKL\03521MNOPQR")));
    EXPECT_THAT(gs1->extra, Contains(Pair("gs1", "1")));

    const auto part = Decode(Encode(BARCODE_QRCODE, "AB", {.structuredAppend = {2, 3, "90"}}));
    ASSERT_THAT(part, Optional(HasText("AB")));
    EXPECT_THAT(part->extra, UnorderedElementsAre(Pair("sequence_index", "1"), Pair("sequence_size", "3"),
                                                  Pair("sequence_parity", "90"), Pair("code_parity", "3")));
}

TEST(QRBitStream, PutsTheApplicationIndicatorBeforeTheData) {
    EXPECT_THAT(Parse("1001 00100101 0001 0000000001 0111"), Optional(HasText("377")));
    EXPECT_THAT(Parse("1001 11000101 0001 0000000001 0111"), Optional(HasText("a7")));
}

TEST(QRBitStream, RefusesWhatIsInvalidOrCutShort) {
    const std::string seven = "0001 0000000001 0111";
    ASSERT_THAT(Parse(seven), Optional(HasText("7")));
    for (const std::string_view segment : {
             "0001 0000000011 1111101000",     // the digits "1000"
             "0010 000000010 11111111111",     // beyond the alphabet
             "0110 0000",                      // no such mode
             "0111 00001110",                  // ECI 14
             "0111 11100000 00000000",         // no such ECI prefix
             "0011 0001",                      // cut short: a sequence header,
             "0001 0000001001 0000000000",     // digits,
             "0100 00000011 00000000",         // bytes,
             "1000 00000010 0000000000000",    // Kanji,
             "1101 0001 00000010 00000000000"  // Hanzi
         })
        EXPECT_FALSE(Parse(seven + std::string(segment))) << segment;
    EXPECT_FALSE(Parse("0000 0000"));
}

TEST(QR, ReadsEveryPose) {
    for (const int version : {1, 3, 8})
        for (const auto& [name, options] : Poses({.option2 = version}))
            EXPECT_THAT(ScanQR(Render(BARCODE_QRCODE, "Zentrova", options)), ReadsOnly(BarcodeType::kQR, "Zentrova"))
                << version << ' ' << name;
    for (const int version : {1, 2, 4})
        for (const auto& [name, options] : Poses({.option2 = version}))
            EXPECT_THAT(ScanQR(Render(BARCODE_MICROQR, "2024", options)), ReadsOnly(BarcodeType::kQRMicro, "2024"))
                << 'M' << version << ' ' << name;
}

TEST(QR, ReadsEveryVersionFromAPicture) {
    for (int version = 1; version <= 40; ++version) {
        const std::string text = Letters(version * version + 5);
        const RenderOptions options{.option2 = version, .pitch = 3, .degrees = 9.f * version};
        EXPECT_THAT(ScanQR(Render(BARCODE_QRCODE, text, options)), ReadsOnly(text)) << version;
    }
}

// A large picture of a large symbol has many rows that look like rings to the search for bull's-eyes, which must not
// use up the work that the QR finders need, least of all at the speed that tries hardest.
TEST(QR, ReadsALargeSymbolCloseUpAtEverySpeed) {
    const ZVImage image = Render(BARCODE_QRCODE, "close up", {.option1 = 4, .option2 = 40, .pitch = 12});
    for (int speed = 0; speed <= 3; ++speed) {
        Config config = ConfigFor({DecoderType::kQR, DecoderType::kAztec, DecoderType::kAztecCompact,
                                   DecoderType::kMaxiCode, DecoderType::kDatamatrix});
        config.decodingSpeed = speed;
        EXPECT_THAT(Scan(image, config), ReadsOnly("close up")) << speed;
    }
}

// The speed that scans every row for finders meets a small finder first on a row the others skip, and must still
// measure it as they do. The pattern of a small turned finder may show only on such a row.
TEST(QR, ReadsASmallTurnedMicroSymbolAtEverySpeed) {
    for (const auto& [text, pitch] : {std::pair{"MICRO 12345", 1.5f}, std::pair{"1", 2.f}}) {
        const ZVImage image =
            Render(BARCODE_MICROQR, text, {.pitch = pitch, .degrees = 33, .frameWidth = 480, .frameHeight = 360});
        for (int speed = 0; speed <= 3; ++speed) {
            Config config = ConfigFor({DecoderType::kQRMicro});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(image, config), ReadsOnly(text)) << text << " at speed " << speed;
        }
    }
}

// The far edges of a Micro QR symbol are found by rays through its quiet zone. Where the last row or column has little
// ink in its outer half, a ray slants into it, and the grid must then be taken from the finder and timing alone.
TEST(QR, ReadsAMicroSymbolWhoseEdgeIsSparse) {
    struct Case {
        std::string_view text;
        int level;
        int version;
        int mask;
        float pitch;
        float degrees;
    };
    for (const Case& c : {Case{"849", 2, 3, 1, 5.23f, 248}, Case{"3S8:VXjG", 2, 4, 1, 4.38f, 19}}) {
        const RenderOptions options{.option1 = c.level,
                                    .option2 = c.version,
                                    .option3 = (c.mask + 1) << 8,
                                    .pitch = c.pitch,
                                    .degrees = c.degrees,
                                    .frameWidth = 480,
                                    .frameHeight = 360};
        EXPECT_THAT(Scan(Render(BARCODE_MICROQR, c.text, options), {DecoderType::kQRMicro}), ReadsOnly(c.text))
            << c.text;
    }
}

TEST(QR, LocatesEachOfSeveralSymbolsFromItsTopLeft) {
    Scene scene(640, 320);
    const ZVQuad standard = scene.Place(BARCODE_QRCODE, "first", {.degrees = 100, .centre = ZVPoint{120, 160}});
    scene.Place(BARCODE_QRCODE, "second", {.degrees = 100, .centre = ZVPoint{240, 160}});
    const ZVQuad micro =
        scene.Place(BARCODE_MICROQR, "THIRD", {.pitch = 9, .degrees = 250, .centre = ZVPoint{480, 160}});
    const auto results = ScanQR(scene.Photograph());
    ASSERT_THAT(results, UnorderedElementsAre(HasText("first"), HasText("second"), HasText("THIRD")));
    for (const BaseResult& result : results) {
        if (result.textualData == "first") ExpectCorners(result.location, standard, 2);
        if (result.textualData == "THIRD") ExpectCorners(result.location, micro, 5);
    }
}

// At speed 1 the finders are sought alone, and a finder that reads nothing calls in the region finder. (At speed 0 a
// symbol without a finder is not sought.)
// Where the finders alone are sought, every symbol is read by them, however many there are.
TEST(QR, ReadsEverySymbolOfAWall) {
    constexpr int kColumns = 12;
    constexpr int kSymbols = 120;
    Scene scene(kColumns * 64 + 16, kSymbols / kColumns * 64 + 16);
    for (int i = 0; i < kSymbols; ++i)
        scene.Place(BARCODE_QRCODE, "W" + std::to_string(i),
                    {.pitch = 2.5f, .centre = ToPoint({40 + i % kColumns * 64, 40 + i / kColumns * 64})});
    for (int speed = 0; speed <= 1; ++speed) EXPECT_THAT(ScanQR(scene.Photograph(), speed), SizeIs(kSymbols)) << speed;
}

TEST(QR, ReadsByItsOutlineWhenAFinderIsGone) {
    for (const int symbology : {BARCODE_QRCODE, BARCODE_MICROQR}) {
        Modules modules = Encode(symbology, "NO FINDER 123");
        for (int y = 1; y < 6; ++y)
            for (int x = 1; x < 6; ++x) modules.Set(x, y, (x + y) % 2 == 0);
        for (int speed = 1; speed <= 2; ++speed)
            EXPECT_THAT(ScanQR(Render(modules, {.pitch = 5, .degrees = 100}), speed), ReadsOnly("NO FINDER 123"))
                << symbology << " at speed " << speed;
    }
}

// Encoders draw a symbol to the picture's edge, or a module short of it: paper lies beyond the picture.
TEST(QR, ReadsASymbolThatThePictureEndsAt) {
    for (const auto& [symbology, text] :
         {std::pair{BARCODE_QRCODE, "Zentrova reads QR 0123"}, std::pair{BARCODE_MICROQR, "MICRO 12345"}})
        for (const float pitch : {2.f, 3.f, 4.f, 6.f})
            for (const int margin : {0, 1}) {
                RenderOptions options{.pitch = pitch};
                const ZVPoint size = PrintedSize(symbology, text, options) + ZVPoint{2, 2} * (margin * pitch);
                options.frameWidth = Round(size.x);
                options.frameHeight = Round(size.y);
                options.centre = size / 2;
                const ZVImage image = Render(symbology, text, options);
                for (int speed = 1; speed <= 3; ++speed)
                    EXPECT_THAT(ScanQR(image, speed), ReadsOnly(text))
                        << symbology << " pitch " << pitch << " margin " << margin << " speed " << speed;
            }
}

// Modules of little more than a pixel show no finder pattern; at speed 1 a frame that the finders alone do not read
// gets the regions' look.
TEST(QR, ReadsModulesOfAboutAPixelWhereFindersAloneDoNot) {
    const ZVImage image =
        Render(BARCODE_QRCODE, "tiny modules", {.pitch = 1.3f, .frameWidth = 320, .frameHeight = 240});
    EXPECT_THAT(ScanQR(image, 1), ReadsOnly("tiny modules"));
}

TEST(QR, ReadsASymbolWithAStrayFinderInItsData) {
    Modules modules = Encode(BARCODE_QRCODE, "logo", {.option1 = 4, .option2 = 5});
    for (int y = -1; y <= kFinderModules; ++y)
        for (int x = -1; x <= kFinderModules; ++x) modules.Set(15 + x, 15 + y, IsFinderInk(x, y));
    Scene scene(300, 300);
    scene.Place(modules, {.tilt = 0.15f});
    EXPECT_THAT(ScanQR(scene.Photograph()), ReadsOnly("logo"));
}

TEST(QR, InventsNoMicroSymbolFromTheFindersOfAStandardOne) {
    for (int length = 5; length < 45; ++length)
        EXPECT_THAT(Scan(Render(BARCODE_QRCODE, Letters(length)), {DecoderType::kQRMicro}), IsEmpty()) << length;
}

}  // namespace
}  // namespace NSZentrova::qr
