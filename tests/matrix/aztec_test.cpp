/*
 * Checks Aztec reading by encoding known text and asserting that the same text comes back. Most
 * tests go through `RoundTrip`, which renders a symbol into a picture and hands it to `ScanAztec`,
 * so finding, sampling and decoding are exercised together. The `AztecDecoder` tests skip the
 * picture: they pass the encoder's module grid straight to `DecodeBitMatrix` with the symbol's
 * parameters stated by hand, which lets them misstate those parameters or damage chosen modules.
 */
#include "matrix/aztec/aztec.h"

#include <numeric>
#include <tuple>

#include "matrix/aztec/decoder.h"
#include "matrix/support.h"

namespace NSZentrova::aztec {
namespace {

using testing::Contains;
using testing::Pair;

constexpr int kCompactSizes = 4;  // the encoder numbers these first, then 32 full-range sizes

std::vector<BaseResult> ScanAztec(const ZVImage& image) {
    return Scan(image, {DecoderType::kAztec, DecoderType::kAztecCompact});
}

std::vector<BaseResult> RoundTrip(std::string_view text, const RenderOptions& options = {}) {
    return ScanAztec(Render(BARCODE_AZTEC, text, options));
}

TEST(Aztec, ReadsEveryLayerCount) {
    for (int size = 1; size <= 36; ++size) {
        const bool compact = size <= kCompactSizes;
        // Size 4 is compact with four layers; size 5 starts the full-range sizes again at one
        // layer, and size 36 has 32.
        const int layers = compact ? size : size - kCompactSizes;
        // The length grows with the square of the layer count, as the capacity does: 11 letters
        // for one layer, 2057 for 32.
        const std::string text = Letters(9 + 2 * layers * layers);
        EXPECT_THAT(RoundTrip(text, {.option2 = size, .degrees = 10.f * size}),
                    ReadsOnly(compact ? BarcodeType::kAztecCompact : BarcodeType::kAztec, text))
            << size;
    }
}

TEST(Aztec, ReadsEveryPose) {
    for (const int size : {3, 10})
        for (const auto& [name, options] : Poses({.option2 = size}))
            EXPECT_THAT(RoundTrip("Seat 23A, gate 7", options), ReadsOnly("Seat 23A, gate 7")) << size << ' ' << name;
}

// Encoders write a symbol with modules of one pixel, whose bull's-eye only the picture enlarged shows: every speed
// enlarges a small picture that gives nothing.
TEST(Aztec, ReadsModulesOfOnePixelAtEverySpeed) {
    for (const auto& [size, text] : {std::pair{1, "$I"}, std::pair{6, "Zentrova reads Aztec 0123456789"}}) {
        const Modules modules = Encode(BARCODE_AZTEC, text, {.option2 = size});
        constexpr int kMargin = 1;  // pixels
        ZVImage picture = ZVImage::Filled(modules.width + 2 * kMargin, modules.height + 2 * kMargin, 255);
        for (int y = 0; y < modules.height; ++y)
            for (int x = 0; x < modules.width; ++x)
                if (modules.At(x, y)) picture.At(x + kMargin, y + kMargin) = 0;
        for (int speed = 0; speed <= 3; ++speed) {
            Config config = ConfigFor({DecoderType::kAztec, DecoderType::kAztecCompact});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(picture, config), ReadsOnly(text)) << modules.width << " modules, speed " << speed;
        }
    }
}

// Turned by 200 degrees, the symbol has its own top left towards the picture's lower right, so
// corners ordered by the picture would not match.
TEST(Aztec, IsLocatedFromItsTopLeft) {
    Scene scene(300, 300);
    const ZVQuad outline = scene.Place(BARCODE_AZTEC, Letters(150), {.degrees = 200});
    const auto results = ScanAztec(scene.Photograph());
    ASSERT_THAT(results, ReadsOnly(Letters(150)));
    ExpectCorners(results[0].location, outline, 3);
}

TEST(Aztec, ReadsEveryCharacter) {
    std::string ascii(128, '\0');
    std::iota(ascii.begin(), ascii.end(), 0);
    // The samples cover all 128 ASCII values including zero, the punctuation pairs that have a
    // single code, and byte runs on both sides of 31, the most that the short length of a binary
    // shift can state.
    for (const std::string& text : {ascii, std::string("a. b, c: d\r\neFg 12,3.4A5!?"),
                                    "short \xE4\xF6 run" + Letters(5), std::string(70, '\xFF') + " long run"}) {
        const auto results = RoundTrip(text);
        ASSERT_EQ(results.size(), 1U) << text;
        EXPECT_EQ(AsText(results[0].binaryData), text);
    }
}

TEST(Aztec, ReadsTheArgumentOfAFlag) {
    const auto gs1 = RoundTrip("[10]ABC[21]123456", {.gs1 = true});
    // An octal escape ends after three digits, so this is the separator `\035` followed by "21".
    // It closes field 10, whose length varies.
    ASSERT_THAT(gs1, ReadsOnly("10ABC\03521123456"));
    EXPECT_THAT(gs1[0].extra, Contains(Pair("gs1", "1")));
    // The flag's argument is the number of ECI digits that follow; these numbers have one, two and
    // three.
    for (const int eci : {3, 26, 170}) EXPECT_THAT(RoundTrip("after an ECI", {.eci = eci}), ReadsOnly("after an ECI"));
}

TEST(Aztec, ReadsTheShortestMessages) {
    for (const std::string_view text : {"A", "HI", "ABC", "1234", "HELLO"}) {
        EXPECT_THAT(RoundTrip(text), ReadsOnly(BarcodeType::kAztecCompact, text));
        EXPECT_THAT(RoundTrip(text, {.degrees = 90, .inverted = true}), ReadsOnly(text));
    }
}

TEST(Aztec, ReadsASymbolThatInitialisesTheReader) {
    // The mark is the top bit of the mode message's data word count, so it must not be read as
    // part of that count.
    for (const int size : {1, 10})  // a compact symbol of one layer, and a full-range one of six
        EXPECT_THAT(RoundTrip("SET UP", {.option2 = size, .outputOptions = READER_INIT}), ReadsOnly("SET UP")) << size;
}

TEST(Aztec, LeavesTheHeaderOfASequenceOutOfTheData) {
    for (const auto& [index, count, id] : {std::tuple{1, 2, ""}, std::tuple{3, 3, ""}, std::tuple{2, 26, "ID42"}}) {
        RenderOptions options;
        options.structuredAppend = {.index = index, .count = count};
        // `copy` writes no terminator. Stopping one byte short keeps a zero from the assignment
        // above at the end, so that assignment has to come first.
        std::string(id).copy(options.structuredAppend.id, sizeof options.structuredAppend.id - 1);
        EXPECT_THAT(RoundTrip("Part of it", options), ReadsOnly("Part of it")) << index << id;
    }
}

TEST(AztecDecoder, DoesNotTrustACorrectionWithoutCheckWordsToSpare) {
    // Any valid word stays valid when check words are taken for data, as after a misread mode message.
    const ModuleGrid bits = ToGrid(Encode(BARCODE_AZTEC, "ABCDEFGHIJKL", {.option2 = 1}));
    const auto decode = [&](int dataCodewords) {
        return AztecDecoder("").DecodeBitMatrix(bits, {true, 1, dataCodewords});
    };
    EXPECT_THAT(decode(10), testing::Optional(HasText("ABCDEFGHIJKL")));
    // Of the symbol's 17 words these counts leave two, one, none and minus one for checking.
    for (const int dataCodewords : {15, 16, 17, 18}) EXPECT_FALSE(decode(dataCodewords)) << dataCodewords;
}

TEST(AztecDecoder, CorrectsAsManyErrorsAsTheCheckWordsAllow) {
    // Ten data and seven check words of six bits; each flipped module lies in another word of the outer layer.
    const Modules modules = Encode(BARCODE_AZTEC, "ABCDEFGHIJKL", {.option2 = 1});
    // Seven check words correct 7 / 2 = 3 wrong words, so the fourth flip is one too many.
    for (const auto& [flips, readable] : {std::pair{1, true}, std::pair{3, true}, std::pair{4, false}}) {
        Modules damaged = modules;
        // A six-bit word spans three modules along the side, two deep, hence the step of three.
        for (int k = 0; k < flips; ++k) damaged.Flip(0, 1 + 3 * k);
        const auto result = AztecDecoder("").DecodeBitMatrix(ToGrid(damaged), {true, 1, 10});
        if (readable)
            EXPECT_THAT(result, testing::Optional(HasText("ABCDEFGHIJKL"))) << flips;
        else
            EXPECT_FALSE(result) << flips;
    }
}

}  // namespace
}  // namespace NSZentrova::aztec
