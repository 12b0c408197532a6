// Text under ECI designators, in every symbology that carries them, against the encoder's own conversion.
#include "foundation/eci.h"

#include "matrix/support.h"

namespace NSZentrova {
namespace {

using testing::IsEmpty;

struct Symbology {
    int symbology;
    DecoderType decoder;
    RenderOptions options;
};

const std::vector<Symbology>& WithEci() {
    static const std::vector<Symbology> symbologies{
        {BARCODE_QRCODE, DecoderType::kQR, {}},
        {BARCODE_DATAMATRIX, DecoderType::kDatamatrix, {}},
        {BARCODE_AZTEC, DecoderType::kAztec, {}},
        {BARCODE_PDF417, DecoderType::kPDF417, {}},
        {BARCODE_MICROPDF417, DecoderType::kPDF417Micro, {.pitch = 3}},
        {BARCODE_MAXICODE, DecoderType::kMaxiCode, {.option1 = 4, .pitch = 6}},
        {BARCODE_DOTCODE, DecoderType::kDotcode, {.frameWidth = 480, .frameHeight = 360}},
    };
    return symbologies;
}

std::vector<BaseResult> RoundTrip(const Symbology& symbology, std::string_view text, RenderOptions options) {
    options.option1 = symbology.options.option1;
    options.pitch = symbology.options.pitch;
    options.frameWidth = symbology.options.frameWidth;
    options.frameHeight = symbology.options.frameHeight;
    const ZVImage image = Render(symbology.symbology, text, options);
    // Aztec's decoder types name its two kinds.
    if (symbology.decoder == DecoderType::kAztec) return Scan(image, {DecoderType::kAztec, DecoderType::kAztecCompact});
    return Scan(image, {symbology.decoder});
}

TEST(Eci, ReadsTheTextInTheCharacterSetThatTheSymbolNames) {
    const std::vector<std::pair<int, std::string_view>> texts{
        {3,
         "Gr\xC3\xBC\xC3\x9F"
         "e"},  // ISO 8859-1
        {4,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA"},                                         // ISO 8859-2
        {7, "\xD0\x96\xD1\x83\xD0\xBA"},                       // ISO 8859-5
        {9, "\xCE\x91\xCE\x92\xCE\x93\xCE\x94"},               // ISO 8859-7
        {20, "\xE6\x97\xA5\xE6\x9C\xAC"},                      // Shift JIS
        {26, "\xE2\x82\xAC 5 \xE2\x86\x92 \xF0\x9F\x98\x80"},  // UTF-8
        {28, "\xE4\xB8\xAD\xE6\x96\x87"},                      // Big5
        {29, "\xE4\xB8\xAD\xE6\x96\x87"},                      // GB 2312
    };
    for (const Symbology& symbology : WithEci())
        for (const auto& [eci, text] : texts) {
            const auto results = RoundTrip(symbology, text, {.unicode = true, .eci = eci});
            EXPECT_THAT(results, ReadsOnly(text)) << symbology.symbology << " ECI " << eci;
        }
}

// The bytes stay as the symbol holds them; only the text is read in the named character set.
TEST(Eci, KeepsTheBytesOfTheSymbol) {
    for (const Symbology& symbology : WithEci()) {
        if (symbology.symbology == BARCODE_QRCODE) continue;  // text only
        const auto results = RoundTrip(symbology, "\xCE\x91\xCE\x92 AB", {.unicode = true, .eci = 9});
        ASSERT_EQ(results.size(), 1U) << symbology.symbology;
        EXPECT_EQ(AsText(results[0].binaryData), "\xC1\xC2 AB") << symbology.symbology;
    }
}

// Where a designator stands in the middle of the data, the text before it keeps its own character set.
TEST(Eci, ChangesTheCharacterSetWithinAMessage) {
    for (const Symbology& symbology : WithEci()) {
        RenderOptions options;
        options.segments = {{7, "\xD0\x96\xD1\x83"}, {9, "\xCE\x91\xCE\x92"}, {26, "\xE2\x82\xAC"}};
        EXPECT_THAT(RoundTrip(symbology, "", options), ReadsOnly("\xD0\x96\xD1\x83\xCE\x91\xCE\x92\xE2\x82\xAC"))
            << symbology.symbology;
    }
}

bool KeepsBytesUnderAnyNumber(const Symbology& symbology) {
    return symbology.symbology == BARCODE_AZTEC || symbology.symbology == BARCODE_MAXICODE;
}

TEST(Eci, ReadsNothingUnderANumberThatSelectsNoCharacterSet) {
    for (const Symbology& symbology : WithEci()) {
        if (KeepsBytesUnderAnyNumber(symbology)) continue;
        EXPECT_THAT(RoundTrip(symbology, "AB", {.eci = 899}), IsEmpty()) << symbology.symbology;
    }
}

// Aztec and MaxiCode read past a number that names no character set, as the symbologies' own rules allow: its bytes
// are kept as they are, and their text is read on in the set before it.
TEST(Eci, KeepsTheBytesUnderANumberThatSelectsNoCharacterSet) {
    for (const Symbology& symbology : WithEci()) {
        if (!KeepsBytesUnderAnyNumber(symbology)) continue;
        RenderOptions options;
        // The encoder writes the UTF-8 of the middle segment as its bytes; in ISO 8859-5 they read as two letters.
        options.segments = {{7, "\xD0\x96\xD1\x83"}, {899, "\xC3\xA9"}, {9, "\xCE\x91\xCE\x92"}};
        const auto results = RoundTrip(symbology, "", options);
        ASSERT_EQ(results.size(), 1U) << symbology.symbology;
        EXPECT_EQ(AsText(results[0].binaryData), "\xB6\xE3\xC3\xA9\xC1\xC2") << symbology.symbology;
        EXPECT_EQ(results[0].textualData, "\xD0\x96\xD1\x83\xD0\xA3\xD0\x89\xCE\x91\xCE\x92") << symbology.symbology;
    }
}

TEST(EciRuns, ReadsEveryRunInItsOwnSet) {
    const std::string bytes =
        "a\xE9"
        "b\xC1"
        "c";
    EciRuns runs;
    runs.Change(2, *ECICharacterSet::ByValue(9));
    runs.Change(4, *ECICharacterSet::ByValue(3));
    EXPECT_EQ(runs.Text(AsBytes(bytes), "", "ISO-8859-2"),
              "a\xC3\xA9"
              "b\xCE\x91"
              "c");
    EXPECT_EQ(runs.Text(AsBytes(bytes), "ISO-8859-1"),
              "a\xC3\xA9"
              "b\xC3\x81"
              "c");  // configured over every ECI
}

}  // namespace
}  // namespace NSZentrova
