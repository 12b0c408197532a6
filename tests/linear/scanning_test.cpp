/*
 * Draws symbols with an encoder, distorts, crops or places them in a scene, and checks the text,
 * the number of results and the corners that come back. Scan is given a whole picture, while
 * ReadRegion is given the quad to search, so tests of one region use the latter. Redrawn makes the
 * pictures that the renderer's own options don't cover, such as shadows, waves and arches. The
 * tests on cut-off symbols are mostly tables of CutSymbol rows run through
 * ExpectNoCutReadsShorter, which first proves that the whole symbol reads. Corners are compared in
 * a fixed order: 0 to 1 runs across the bars, 0 to 3 along them.
 */
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "linear/read_region.h"
#include "linear/scan/location.h"
#include "linear/scan/strip.h"
#include "model/options.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using testing::ElementsAre;
using testing::IsEmpty;

// Compares corner by index, so a quad in the right place that begins at another corner fails too.
// A symbol read upside down must therefore still report its own start as corner 0.
void ExpectCornersNear(const ZVQuad& actual, const ZVQuad& expected, float pixels) {
    for (size_t i = 0; i < 4; ++i) EXPECT_LE(Length(actual[i] - expected[i]), pixels) << "corner " << i;
}

// Calls greyAt once for each pixel, with that pixel's position, and stores what it returns. The
// cast drops the fraction and doesn't clamp, so greyAt has to stay within 0 to 255.
template <class Source>
ZVImage Redrawn(const ZVImage& image, Source greyAt) {
    // Writing to a clone leaves the source picture whole, as greyAt usually samples that same
    // picture at places already passed.
    ZVImage redrawn = image.Clone();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) redrawn.At(x, y) = static_cast<uint8_t>(greyAt(ToPoint({x, y})));
    return redrawn;
}

TEST(LinearScanning, LocatesASymbolFromItsStartInAnyPose) {
    for (const std::string text : {"ZV", "ZENTROVA"})
        for (const float degrees : {0, 35, 90, 180, 250})
            for (const int speed : {0, 1, 3}) {
                SCOPED_TRACE(testing::Message() << text << " at " << degrees << " degrees, speed " << speed);
                Scene scene(700, 700);
                // The outline turns with the symbol, so at 180 degrees its corner 0 is at the
                // lower right, and the located quad must follow it there.
                const ZVQuad outline =
                    scene.Place(BARCODE_CODE39, text, {.height = 30, .pitch = 3, .degrees = degrees, .tilt = 0.08f});
                Config config = ConfigFor({kCode39});
                config.decodingSpeed = speed;
                const auto results = Scan(scene.Photograph({.blur = 0.6f, .noise = 2}), config);
                // An ASSERT, because the next line reads results[0].
                ASSERT_EQ(results.size(), 1u);
                // Eight pixels are a little under three modules at this pitch of 3.
                ExpectCornersNear(results[0].location, outline, 8);
            }
}

// Blocks of random greys disagree from one row of the strip to the next, where bars run across them all.
TEST(LinearScanning, AStripOfTextureIsLeftBlank) {
    // Integer division gives the 64 pixels of a block one value. The unsigned product wraps at 32
    // bits and its top eight bits make a grey from 0 to 255, so the 40 by 40 blocks look random
    // but are the same in each run.
    constexpr int kSize = 320;
    constexpr int kBlock = 8;
    ZVImage texture(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            texture.At(x, y) = static_cast<uint8_t>((x / kBlock * 7919 + y / kBlock * 104729) * 2654435761u >> 24);
    const ZVQuad middle = ZVRect{60, 60, 200, 200}.Corners();
    EXPECT_TRUE(linear::Strip(texture, middle).IsBlank());

    // The counterpart: real bars must not be called blank, or a test that found everything blank
    // would pass the check above.
    const ZVImage bars = Render(BARCODE_CODE128, "STRIP", {.pitch = 3});
    const ZVRect symbol{0, 0, bars.width - 1.f, bars.height - 1.f};
    EXPECT_FALSE(linear::Strip(bars, Inflated(symbol.Corners(), 0.8f)).IsBlank());
}

// Both options are set so that the reading can't lean on neighbouring lines or on a location grown
// afterwards. The symbol is turned by 190 degrees, so the line also meets it from its end and on a
// slant.
TEST(LinearScanning, OneLineAcrossTheMiddleIsEnough) {
    const ScopedOption singleLine(options::singleLineScan, 1);
    const ScopedOption unexpanded(options::enableLocationExpanding1D, 0);
    const auto results = Scan(Render(BARCODE_EANX, "400638133393", {.pitch = 3, .degrees = 190}), {kEan13});
    ASSERT_THAT(results, ReadsOnly("4006381333931"));
    // Corners 0 and 3 are the two ends of one side along the bars. Their distance stays small only
    // if the location is left as the narrow band that was read.
    EXPECT_LT(Length(results[0].location[3] - results[0].location[0]), 60);
}

// A picture of one row, or one column, is all the symbol there is: it holds no region, and is read along its length.
TEST(LinearScanning, ReadsAPictureOfASingleRowOrColumn) {
    // The encoder appends the check digit: 3*(4+0+3+1) + (0+6+8) = 38, so 2 follows and the text
    // becomes 40063812.
    const ZVImage whole = Render(BARCODE_EANX, "4006381", {.pitch = 2});
    const ZVImage row = ZVGetCroppedImage(whole, {0, whole.height / 2, whole.width, 1});
    ZVImage column(1, row.width);
    // The row's right end becomes the column's top, a quarter turn anticlockwise. Read downwards,
    // the column therefore gives the symbol from its end.
    for (int i = 0; i < row.width; ++i) column.At(0, i) = row.At(row.width - 1 - i, 0);
    EXPECT_THAT(Scan(row, {kEan8}), ReadsOnly("40063812"));
    EXPECT_THAT(Scan(column, {kEan8}), ReadsOnly("40063812"));
}

TEST(LinearScanning, TwoSymbolsWithOneTextStayTwo) {
    // Four letters of Code 128 take 79 modules, 237 pixels at this pitch. The symbols thus span
    // about x 141 to 379 and 481 to 719, both inside the single region from 130 to 730. Equal text
    // must not make the reader merge them, even with one upside down.
    Scene scene(900, 300);
    scene.Place(BARCODE_CODE128, "twin", {.pitch = 3, .centre = ZVPoint{260, 150}});
    scene.Place(BARCODE_CODE128, "twin", {.pitch = 3, .degrees = 180, .centre = ZVPoint{600, 150}});
    EXPECT_THAT(ReadRegion(scene.Photograph(), ZVRect{130, 90, 600, 120}.Corners(), ConfigFor({kCode128})),
                ElementsAre(HasText("twin"), HasText("twin")));
}

TEST(LinearScanning, ReadsDefocusedInvertedAndUnevenlyLitBars) {
    const ZVImage plain = Render(BARCODE_UPCA, "03600029145", {.pitch = 3, .blur = 0.8f, .noise = 2});
    // The light rises along an S-curve from about 0.15 at the far left through 0.575 in the middle
    // to nearly 1 at the right. A grey of 200 becomes about 30, 115 and 200, so paper on the left
    // can be darker than soft edges on the right. The factor stays below 1, which keeps the result
    // within a byte.
    const ZVImage shadowed = Redrawn(plain, [&](ZVPoint p) {
        return Bilinear(plain, p) * (0.15f + 0.85f / (1 + std::exp((plain.width / 2.f - p.x) / 25)));
    });
    EXPECT_THAT(Scan(shadowed, {kUpcA}), ReadsOnly("036000291452"));
    EXPECT_THAT(Scan(Render(BARCODE_UPCA, "03600029145", {.pitch = 3, .blur = 1.9f}), {kUpcA}),
                ReadsOnly("036000291452"));
    EXPECT_THAT(Scan(Render(BARCODE_UPCA, "03600029145", {.inverted = true}), {kUpcA}), ReadsOnly("036000291452"));
}

// These have no check digit to catch a chain that slips by a bar.
TEST(LinearScanning, WavyBarsGiveTheRightTextOrNone) {
    // Counts results over all 20 pictures. A picture that gives none is allowed, but a wrong text
    // is not.
    int read = 0;
    for (const auto& [symbology, type] : {std::pair{BARCODE_C25IATA, kIATA25}, {BARCODE_C25IND, kCode25}})
        for (int wave = 0; wave < 10; ++wave) {
            const ZVImage flat = Render(symbology, "80397326", {.pitch = 2.5f, .blur = 0.8f});
            const ZVImage wavy = Redrawn(flat, [&](ZVPoint p) {
                // The shift reaches 6 pixels, 2.4 modules at this pitch. Its slope down the
                // picture, up to 6/25, slants the bars, and its slope along the line, up to 6/100,
                // stretches or squeezes them by as much as 6 percent. The wave number moves the
                // phase, so each picture bends elsewhere.
                return Bilinear(flat, p + ZVPoint{6 * std::sin(p.y / 25 + p.x / 100 + wave * 0.6f), 0});
            });
            for (const BaseResult& result : Scan(wavy, {type})) {
                EXPECT_EQ(result.textualData, "80397326");
                ++read;
            }
        }
    // Without this floor the test would pass if nothing were read at all.
    EXPECT_GE(read, 10);
}

// The tables fill these fields by position, so their order matters: a row that sets code11Checks
// has to give options and reads first, if only as {}.
struct CutSymbol {
    int symbology;
    std::string_view text;
    DecoderType type;
    RenderOptions options{};
    std::string_view reads{};  // when it reads as more than its text, as with a check digit
    int code11Checks = 2;      // the check characters that a Code 11 symbol has and that its reading asks for

    std::string_view Read() const { return reads.empty() ? text : reads; }
};

// The frame cuts the symbol off at its end, or, mirrored, at its start, anywhere along it. No cut may read as another
// text, at the top speed, where both character searches run, nor with misshaped symbols allowed. A symbol that reads
// otherwise mirrored is cut off at its start by the frame's left edge instead.
void ExpectNoCutReadsShorter(const CutSymbol& symbol, int pixelsBetweenCuts, bool mirrorable = true) {
    // The two settings differ in one respect each: this one raises the speed, the other allows
    // misshaped symbols and keeps the default speed.
    Config thorough = ConfigFor({symbol.type});
    thorough.decodingSpeed = 3;
    Config misshaped = ConfigFor({symbol.type});
    misshaped.enableMisshaped1D = true;
    // Goes through pointers because a list of the configs themselves would hold const copies, and
    // the checksum would not reach the originals.
    for (Config* config : {&thorough, &misshaped}) (*config)[kCode11].checksum = symbol.code11Checks;
    for (const bool mirrored : {false, true}) {
        RenderOptions pose = symbol.options;
        pose.pitch = 2;
        // For a symbol that can't be mirrored, the second pass draws the same picture as the first
        // and differs only in the side that cut() takes away.
        pose.mirrored = mirrored && mirrorable;
        pose.blur = 0.6f;
        const ZVImage whole = Render(symbol.symbology, symbol.text, pose);
        // Keeps the given number of columns. From a picture 500 wide, a width of 200 keeps columns
        // 0 to 199, or 300 to 499 where the start of an unmirrored symbol is to be lost. A
        // mirrored symbol has its start on the right, so keeping the left columns loses it as
        // well.
        const auto cut = [&](int width) {
            return mirrored && !mirrorable ? ZVRectInt{whole.width - width, 0, width, whole.height}
                                           : ZVRectInt{0, 0, width, whole.height};
        };
        for (const Config& config : {thorough, misshaped}) {
            SCOPED_TRACE(testing::Message() << symbol.text << (symbol.options.inverted ? " inverted" : "")
                                            << (mirrored ? " mirrored" : "") << " at speed " << config.decodingSpeed);
            // If the whole symbol didn't read, silence on its cuts would prove nothing. A failed
            // ASSERT leaves only this helper, so the caller's loop goes on to its next symbol.
            ASSERT_THAT(Scan(whole, config), ReadsOnly(std::string(symbol.Read())));
            // Widths run from two fifths of the picture up to just short of the whole: 300 pixels
            // in steps of 4 give 120, 124 and so on to 296. No result is a pass, and so is the
            // full text, which a cut through the quiet zone alone may still give.
            for (int width = whole.width * 2 / 5; width < whole.width; width += pixelsBetweenCuts)
                for (const BaseResult& result : Scan(ZVGetCroppedImage(whole, cut(width)), config))
                    EXPECT_EQ(result.textualData, symbol.Read()) << "cut at " << width;
        }
    }
}

// Their guard patterns recur among their characters, and nothing checks the text. A light symbol on dark paper is cut
// off as well: beyond the frame's edge, what a line sees must not pass for its paper either.
TEST(LinearScanning, ASymbolCutOffByTheFrameIsNotAShorterOne) {
    // The Code 11 row is encoded without check characters and sets code11Checks to 0 to match. If
    // the two disagreed, the whole symbol would not read as its text.
    for (const CutSymbol& symbol : std::initializer_list<CutSymbol>{
             {BARCODE_C25INTER, "1234567890123456", kInterleaved25},
             {BARCODE_C25INTER, "1234567890123456", kInterleaved25, {.inverted = true}},
             {BARCODE_C25IATA, "12345678901234", kIATA25},
             {BARCODE_C25IND, "12345678", kCode25},
             {BARCODE_C25STANDARD, "12345678", kMatrix25},
             {BARCODE_C25LOGIC, "12345678901234", kDatalogic25},
             {BARCODE_CODE39, "CODE39TEST123", kCode39},
             {BARCODE_CODABAR, "A1234567890123B", kCodabar},
             {BARCODE_CODE11, "123456-7890123", kCode11, {.option2 = 2}, {}, 0},
         })
        ExpectNoCutReadsShorter(symbol, 4);
}

// A check character makes a shorter text unlikely, and fewer cuts do.
TEST(LinearScanning, ACheckedSymbolCutOffByTheFrameIsNotAShorterOne) {
    // The last column is needed where the reading adds digits: UPC-E 123456 comes back with its
    // number system 0 in front and its check digit 5 behind, as 01234565.
    for (const CutSymbol& symbol : std::initializer_list<CutSymbol>{
             {BARCODE_CODE11, "123456-7890123", kCode11},
             {BARCODE_MSI_PLESSEY, "12345678901234", kMsi, {.option2 = 1}},
             {BARCODE_TELEPEN, "Telepen Test 1234", kTelepen},
             {BARCODE_CODE93, "CODE93TEST12345", kCode93},
             {BARCODE_CODE128, "Code128 Test 12345", kCode128},
             {BARCODE_CODE32, "12345678", kCode32, {}, "123456788"},
             {BARCODE_EANX, "400638133393", kEan13, {}, "4006381333931"},
             {BARCODE_EANX, "4006381", kEan8, {}, "40063812"},
             {BARCODE_UPCA, "03600029145", kUpcA, {}, "036000291452"},
             {BARCODE_UPCE, "123456", kUpcE, {}, "01234565"},
             {BARCODE_DBAR_LTD, "1234567890123", kDatabarLimited, {}, "0112345678901231"},
         })
        ExpectNoCutReadsShorter(symbol, 8);
}

// The centre guard of an EAN-13 and the first bar after it look like the end guard of a UPC-E, and an EAN-13's left
// half has the number sets of a UPC-E of number system 1: cut off just there, one in ten such symbols would pass its
// check digit as a UPC-E1, were the picture's edge taken for the quiet zone behind that guard.
TEST(LinearScanning, AnEan13CutOffAfterItsCentreIsNoUpcE1) {
    for (const int speed : {1, 3}) {
        Config config = ConfigFor({kEan13, kUpcE1});
        config.decodingSpeed = speed;
        for (const bool mirrored : {false, true}) {
            // The left half of this symbol carries 123456 in number sets LLGGLG, which in a UPC-E
            // of number system 1 mean check digit 2. Expanded to 11234500006, the digits give 3*13
            // + 9 = 48 and so ask for 2 as well: this is one of the symbols that would pass.
            const ZVImage whole =
                Render(BARCODE_EANX, "212345630000", {.pitch = 2, .mirrored = mirrored, .blur = 0.6f});
            ASSERT_THAT(Scan(whole, config), ReadsOnly("2123456300000"));
            // Steps by single pixels, since the cut that matters is just behind one bar, and a
            // step of 8 would pass over four modules.
            for (int width = whole.width / 3; width < whole.width; width += 1) {
                // Mirrored, the symbol starts at the right, so the right-hand columns are kept.
                // Both poses thus lose the end and keep the left half, unlike the cuts of
                // ExpectNoCutReadsShorter.
                const ZVRectInt cut{mirrored ? whole.width - width : 0, 0, width, whole.height};
                for (const BaseResult& result : Scan(ZVGetCroppedImage(whole, cut), config))
                    EXPECT_EQ(result.textualData, "2123456300000") << "cut at " << width << " speed " << speed;
            }
        }
    }
}

// Of the postal codes only KIX has no check, and the others' bars carry their data a few at a time.
TEST(LinearScanning, APostalSymbolCutOffByTheFrameIsNotAShorterOne) {
    // The false below has the start cut off by the left edge instead of mirroring the picture.
    // POSTNET and PLANET gain a digit that brings their sum to a multiple of ten: 38 + 2 and 44 +
    // 6.
    for (const CutSymbol& symbol : std::initializer_list<CutSymbol>{
             {BARCODE_KIX, "2500GG30250", kKIX},
             {BARCODE_RM4SCC, "BX11LT1A", kRoyalMail},
             {BARCODE_POSTNET, "555551237", kPostnet, {}, "5555512372"},
             {BARCODE_PLANET, "4012345235636", kPlanet, {}, "40123452356366"},
             {BARCODE_AUSPOST, "39987520", kAustralianPost, {}, "1139987520"},
             {BARCODE_JAPANPOST, "123-4ABZ", kJapanesePost},
             {BARCODE_USPS_IMAIL, "00040912345678901234", kPostalIMB},
         })
        ExpectNoCutReadsShorter(symbol, 4, false);
}

TEST(LinearScanning, FollowsAndEnclosesAnArchedSymbolWhenAskedTo) {
    const ZVImage flat =
        Render(BARCODE_CODE128, "Around a bottle", {.height = 14, .pitch = 3, .frameWidth = 900, .frameHeight = 400});
    // The centre of the arch, 600 pixels below the picture's lower edge.
    const ZVPoint hub{450, 1000};
    const ZVImage arched = Redrawn(flat, [&](ZVPoint p) {
        // Maps each arched pixel back to the flat picture: the angle from straight up gives x, the
        // distance from the hub gives y. At radius 850 the scale along the arc is 1 and the flat
        // row is 200, the middle one. That row's top thus comes to y 150, while 300 pixels along
        // the arc to either side it has sunk to about 202.
        return Bilinear(flat, {hub.x + 850 * (AngleOf(p - hub) + kPi / 2), 1050 - Length(p - hub)});
    });
    const ZVQuad region = ZVRect{140, 130, 620, 100}.Corners();
    Config config = ConfigFor({kCode128});
    config.enableMisshaped1D = true;
    auto results = ReadRegion(arched, region, config);
    ASSERT_THAT(results, ReadsOnly("Around a bottle"));

    // Copied first, because CorrectLocation rewrites the polygon in place and the checks below
    // compare it with the former one.
    const std::vector<ZVPoint> outline = results[0].polygonLocation;
    ASSERT_TRUE(linear::CorrectLocation(results[0].location, results[0].polygonLocation));
    // Half the former points and two more remain: an outline of 12 would become 8.
    EXPECT_EQ(results[0].polygonLocation.size(), outline.size() / 2 + 2);
    EXPECT_TRUE(ZVIsClockwise(results[0].location));
    EXPECT_LT(results[0].location[0].x, results[0].location[1].x);
    // The quad must take in the whole arch; the one percent leaves room for rounding at points
    // that lie on its edge.
    for (const ZVPoint point : outline) EXPECT_TRUE(ZVPointInQuad(point, Inflated(results[0].location, 1.01f)));
}

// Has no field for the expected reading, since its test compares corners and not text.
struct LocatedSymbol {
    int symbology;
    std::string_view text;
    DecoderType type;
    RenderOptions options{};
};

// Every bar of the symbol, guards and final bars included, and not much more: across the bars, along its middle row.
TEST(LinearLocation, CornersEncloseEveryBarOfTheSymbol) {
    constexpr float kPitch = 4;
    constexpr float kSlack = 1.5f;  // pixels
    for (const LocatedSymbol& symbol : std::initializer_list<LocatedSymbol>{
             {BARCODE_CODE128, "Final bar", kCode128},
             {BARCODE_CODE93, "TERMINATION", kCode93},
             {BARCODE_CODE39, "CODE39", kCode39},
             {BARCODE_CODE32, "12345678", kCode32},
             {BARCODE_CODABAR, "A123456B", kCodabar},
             {BARCODE_CODE11, "123456", kCode11},
             {BARCODE_MSI_PLESSEY, "123456", kMsi, {.option2 = 1}},
             {BARCODE_TELEPEN, "Telepen", kTelepen},
             {BARCODE_C25INTER, "123456", kInterleaved25},
             {BARCODE_C25IATA, "123456", kIATA25},
             {BARCODE_C25IND, "123456", kCode25},
             {BARCODE_C25STANDARD, "123456", kMatrix25},
             {BARCODE_C25LOGIC, "123456", kDatalogic25},
             {BARCODE_EANX, "400638133393", kEan13},
             {BARCODE_EANX, "4006381", kEan8},
             {BARCODE_UPCA, "03600029145", kUpcA},
             {BARCODE_UPCE, "123456", kUpcE},
             {BARCODE_DBAR_OMN, "1234567890123", kDatabar14},
             {BARCODE_DBAR_LTD, "1234567890123", kDatabarLimited},
             {BARCODE_DBAR_EXP, "[01]98898765432106", kDatabarExpanded, {.gs1 = true}},
             {BARCODE_DBAR_EXP, "[01]98898765432106[3202]012345", kDatabarExpanded, {.gs1 = true}},
             {BARCODE_DBAR_EXP, "[01]98898765432106[3103]001234", kDatabarExpanded, {.gs1 = true}},
         })
        for (const float degrees : {0.f, 180.f, 30.f}) {
            SCOPED_TRACE(testing::Message() << symbol.text << " at " << degrees << " degrees");
            RenderOptions pose = symbol.options;
            pose.pitch = kPitch;
            pose.degrees = degrees;
            Scene scene(1400, 900);
            const ZVQuad outline = scene.Place(symbol.symbology, symbol.text, pose);
            const auto results = Scan(scene.Photograph(), {symbol.type});
            ASSERT_EQ(results.size(), 1u);
            const ZVQuad& corners = results[0].location;

            // The same symbol as a grid of modules, which tells where its bars are independently
            // of the reader.
            const Modules modules = Encode(symbol.symbology, symbol.text, symbol.options);
            const int row = modules.height / 2;
            // The step of one module in the picture, with the symbol's rotation in it.
            const ZVPoint across = (outline[1] - outline[0]) / static_cast<float>(modules.width);
            const ZVPoint middle = Lerp(outline[0], outline[3], (static_cast<float>(row) + 0.5f) / modules.height);
            // Starting values outside the grid, so that the first dark module sets both. The ends
            // are looked up because a symbol such as DataBar may begin with a space, where the
            // outline's edge is not a bar's edge.
            int first = modules.width;
            int last = -1;
            for (int x = 0; x < modules.width; ++x)
                if (modules.At(x, row)) first = std::min(first, x), last = std::max(last, x);
            const ZVPoint firstBar = middle + across * static_cast<float>(first);
            // The far edge of the last dark module, hence the added one.
            const ZVPoint lastBar = middle + across * static_cast<float>(last + 1);
            const ZVPoint unit = Normalized(across);
            // Together with the loop below, this bounds each end: the corners may fall short of a
            // bar's outer edge by up to 1.5 pixels and pass it by less than two modules, 8 pixels
            // here.
            for (const ZVPoint end : {firstBar + unit * kSlack, lastBar - unit * kSlack})
                EXPECT_TRUE(ZVPointInQuad(end, corners)) << "an end bar lies outside";
            for (const ZVPoint beyond : {firstBar - across * 2, lastBar + across * 2})
                EXPECT_FALSE(ZVPointInQuad(beyond, corners)) << "the corners reach into the quiet zone";
        }
}

TEST(LinearLocation, GrowsAlongTheBarsUpToTheirEnds) {
    Scene scene(400, 200);
    const ZVQuad bars = scene.Place(BARCODE_CODE128, "AB", {.height = 30, .pitch = 3});
    // The top corners are pulled in by different amounts, 15 and 20 pixels, so the sides have to
    // grow by unequal lengths and the slanted top edge has to become level again.
    ZVQuad read(bars[0] + ZVPoint{0, 15}, bars[1] + ZVPoint{0, 20}, bars[2] - ZVPoint{0, 12}, bars[3] - ZVPoint{0, 12});
    linear::ExpandLocationByLinesSimilarity(scene.Photograph({.noise = 2}), read);
    ExpectCornersNear(read, bars, 3);
}

// In turn: a default quad, one without height, one wholly outside the picture, one with a width
// that is not a number, and one so large that its squared lengths overflow a float and its corners
// fit no int. Each must end in an empty list.
TEST(LinearScanning, DegenerateRegionsGiveNothing) {
    const ZVImage image = Render(BARCODE_CODE128, "AB");
    for (const ZVQuad& corners : {ZVQuad(), ZVRect{10, image.height / 2.f, image.width - 20.f, 0}.Corners(),
                                  ZVRect{-900, -900, 50, 50}.Corners(), ZVRect{5, 5, NAN, 9}.Corners(),
                                  ZVRect{-1e30f, 0, 3e30f, 1e30f}.Corners()})
        EXPECT_THAT(ReadRegion(image, corners, ConfigFor({kCode128})), IsEmpty());
}

}  // namespace
}  // namespace NSZentrova
