/*
 * Checks the reading of MaxiCode symbols in three stages: decoding codewords, placing the symbol
 * on its bull's-eye, and scanning whole pictures. Codewords come either from an encoded symbol,
 * read back cell by cell, or from a message written by hand and given valid check symbols, so that
 * a test reaches the message itself and not a failed correction. Picture tests render a symbol, at
 * times alter its pixels, and scan it with MaxiCode as the sole decoder. Decoding repairs the
 * codewords it is given in place, which is why the helpers and loops hand it copies of their own.
 */
#include "matrix/maxicode/maxicode.h"

#include "foundation/geometry.h"
#include "matrix/locator/finders/search.h"
#include "matrix/maxicode/decoder.h"
#include "matrix/maxicode/detector.h"
#include "matrix/support.h"
#include "support/reference_codes.h"

namespace NSZentrova::maxicode {
namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::Not;
using testing::Pair;

// The ASCII group separator that ends each carrier field in the text. Being a view, it is wrapped
// in a std::string wherever it is joined to others with a plus.
constexpr std::string_view kGS = "\x1d";

std::vector<BaseResult> ScanMaxiCode(const ZVImage& image, int speed = 2) {
    Config config = ConfigFor({DecoderType::kMaxiCode});
    config.decodingSpeed = speed;
    return Scan(image, config);
}

std::vector<BaseResult> RoundTrip(std::string_view text, const RenderOptions& options = {}) {
    return ScanMaxiCode(Render(BARCODE_MAXICODE, text, options));
}

// The codewords as the encoder placed them.
std::vector<int> CodewordsOf(const Modules& modules) {
    std::vector<int> codewords(kCodewords);
    for (int bit = 0; bit < kBits; ++bit) {
        const ZVPointInt cell = kBitCells[bit];
        // Six bits make a codeword, the highest first. Bit 8 belongs to codeword 1 and has the
        // shift 5 - 2 = 3. The codewords start at zero, so light cells need no writing.
        codewords[bit / 6] |= (modules.At(cell.x, cell.y) ? 1 : 0) << (5 - bit % 6);
    }
    return codewords;
}

ZVMaxi_DecoderResult DecodeEncoded(std::string_view text, const RenderOptions& options) {
    std::vector<int> codewords = CodewordsOf(Encode(BARCODE_MAXICODE, text, options));
    return MaxiCodeDecoder::Decode(codewords);
}

const ReferenceCode kMaxiCodeCode{GaloisField::MAXICODE_FIELD_64, 64, 0x43, 2};

// Fills in the check symbols of one block, whose codewords lie `stride` apart.
void AddChecks(std::vector<int>& codewords, int start, int dataCount, int checkCount, int stride) {
    Word data;
    // The counts cover all interleaved blocks together, hence the division by the stride. With
    // start 20, 84 data, 40 checks and stride 2, the data are the 42 codewords at 20, 22 and so on
    // to 102, and the 20 checks go to 104 through 142. Start 21 fills the places between, up to
    // 143.
    for (int k = 0; k < dataCount / stride; ++k) data.push_back(codewords[start + k * stride]);
    const Word word = kMaxiCodeCode.Encode(data, checkCount / stride);
    for (int k = 0; k < checkCount / stride; ++k) codewords[start + dataCount + k * stride] = word[data.size() + k];
}

// A symbol of mode 4, 5 or 6 whose message codewords are given, padded to its size.
std::vector<int> SymbolOf(int mode, std::vector<int> message) {
    // Mode 5 gives up data for stronger correction: 68 data and 56 checks, against 84 and 40.
    // Either way they fill the 124 codewords after the first 20.
    const int secondaryData = mode == 5 ? 68 : 84;
    std::vector<int> codewords(kCodewords, 0);
    // Pads a short message with 33 and would cut a long one, so that exactly 9 codewords go to the
    // primary part and the rest to the secondary.
    message.resize(9 + secondaryData, 33);
    codewords[0] = mode;
    // The mode takes codeword 0, the first nine of the message 1 to 9. Places 10 to 19 are left
    // for the primary checks, so the message resumes at 20.
    std::copy_n(message.begin(), 9, codewords.begin() + 1);
    std::copy(message.begin() + 9, message.end(), codewords.begin() + 20);
    // Has to come after all data are in place, since the checks are worked out from the codewords
    // as they stand. The secondary part holds two blocks, one on the even places and one on the
    // odd.
    AddChecks(codewords, 0, 10, 10, 1);
    AddChecks(codewords, 20, secondaryData, 124 - secondaryData, 2);
    AddChecks(codewords, 21, secondaryData, 124 - secondaryData, 2);
    return codewords;
}

ZVMaxi_DecoderResult DecodeMessage(std::vector<int> message) {
    std::vector<int> codewords = SymbolOf(4, std::move(message));
    return MaxiCodeDecoder::Decode(codewords);
}

TEST(MaxiCodeDecoder, ReadsWhatTheEncoderPlacedInEveryMode) {
    const std::string text = "Ship to: 1 Main St., Springfield";
    const std::string carrier = "152382802" + std::string(kGS) + "840" + std::string(kGS) + "001" + std::string(kGS);
    struct Case {
        RenderOptions options;
        std::string text;
    };
    const std::vector<Case> cases{
        {{.option1 = 2, .primary = "152382802840001"}, carrier + text},
        {{.option1 = 2, .primary = "001234840001"}, "001234" + carrier.substr(9) + text},
        {{.option1 = 3, .primary = "B1050056999"},
         "B1050" + std::string(kGS) + "056" + std::string(kGS) + "999" + std::string(kGS) + text},
        {{.option1 = 4}, text},
        {{.option1 = 5}, text},
        {{.option1 = 6}, text},  // for the reader, but its text all the same
    };
    for (const auto& [options, expected] : cases) {
        const ZVMaxi_DecoderResult result = DecodeEncoded(text, options);
        EXPECT_TRUE(result.success) << options.option1 << ' ' << result.message;
        EXPECT_EQ(result.text, expected);
        EXPECT_EQ(result.mode, options.option1);
        // These symbols are undamaged, so the count is not one of repaired codewords. Three is
        // also the number of blocks with checks of their own: the primary part and the two halves
        // of the secondary.
        EXPECT_EQ(result.correctionCount, 3);
        EXPECT_EQ(result.message, "Success");
    }
}

TEST(MaxiCodeDecoder, PutsTheCarrierFieldsAfterTheHeaderOfAStructuredMessage) {
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // written in one piece, the 01 would become part of the escape.
    const std::string header =
        "[)>\x1e"
        "01\x1d";
    const std::string fields =
        "15238\x1d"
        "840\x1d"
        "001\x1d";
    const RenderOptions carrier{.option1 = 2, .primary = "15238840001"};
    // The 96 after the header is the year, and the carrier fields go in behind it, not at the
    // front of the text as they do for a plain message.
    EXPECT_EQ(DecodeEncoded(header + "96" + "1Z00004951", carrier).text, header + "96" + fields + "1Z00004951");
    // The year is two characters, however many bytes they take; the symbol's bytes hold one for each.
    const ZVMaxi_DecoderResult accented = DecodeEncoded(header + "\xE9\xE8" + "1Z", carrier);
    EXPECT_EQ(accented.text, header + "\xC3\xA9\xC3\xA8" + fields + "1Z");
    EXPECT_EQ(accented.bytes, header + "\xE9\xE8" + fields + "1Z");
    // With 02 in place of 01 the header is not the one looked for, so the fields go to the front
    // and the message follows unbroken.
    EXPECT_EQ(DecodeEncoded("[)>\x1e"
                            "02\x1d"
                            "961Z",
                            carrier)
                  .text,
              fields +
                  "[)>\x1e"
                  "02\x1d"
                  "961Z");
}

TEST(MaxiCodeDecoder, ConsumesWhatIsNotText) {
    // An ECI of 32 or more takes more than one codeword; structured append a position after the first pad. A number
    // that selects no character set leaves the bytes as they are.
    for (const int eci : {3, 170, 40, 899, 20000, 999999}) {
        const ZVMaxi_DecoderResult decoded = DecodeEncoded("HELLO", {.eci = eci});
        EXPECT_EQ(decoded.text, "HELLO") << eci;
        EXPECT_EQ(decoded.bytes, "HELLO") << eci;
    }
    for (const int mode : {2, 4}) {
        RenderOptions options{.option1 = mode, .structuredAppend = {.index = 2, .count = 3}};
        // Mode 4 has no carrier fields, so the primary string is set for mode 2 alone. There the
        // append position has to vanish from between the fields and the text.
        if (mode == 2) options.primary = "12345840001";
        EXPECT_EQ(DecodeEncoded("HELLO", options).text, mode == 2 ? "12345\x1d"
                                                                    "840\x1d"
                                                                    "001\x1dHELLO"
                                                                  : "HELLO");
    }
}

TEST(MaxiCodeDecoder, FollowsShiftsLatchesAndNumbers) {
    constexpr int kNS = 31;
    constexpr int kShiftB = 59;
    constexpr int kLatchB = 63;
    constexpr int kLock = 60;  // in sets C and D
    constexpr int kShiftC = 60;
    constexpr int kLatchAFromC = 58;
    constexpr int kPad = 33;
    constexpr int kECI = 27;
    struct Case {
        std::vector<int> message;
        std::string text;
    };
    // In set A codeword 1 is a capital A, in set B a small one. The second case enters B with 63
    // and leaves it with 63 again, because the same number latches to A when it is read in B.
    const std::vector<Case> cases{
        {{1, kShiftB, 1, 1}, "AaA"},                                                     // a shift lasts one character
        {{kLatchB, 1, 1, 63, 1}, "aaA"},                                                 // latches stay
        {{kShiftC, 0, kShiftC, kLock, 0, 0, kLatchAFromC}, "\xC3\x80\xC3\x80\xC3\x80"},  // a lock keeps the set
        {{2, kPad, 3, kPad}, "BC"},
        {{kNS, 59, 38, 44, 39, 63}, "999999999"},
        {{kNS, 0, 0, 0, 0, 5, 1}, "000000005A"},
        {{kECI, 3, 1}, "A"},
    };
    for (const auto& [message, text] : cases) {
        const ZVMaxi_DecoderResult result = DecodeMessage(message);
        EXPECT_TRUE(result.success) << text;
        EXPECT_EQ(result.text, text);
    }
}

TEST(MaxiCodeDecoder, ReportsWhatItCannotRead) {
    // The last message codeword of a mode 4 symbol is the 93rd: codeword 103.
    const auto endingWith = [](std::vector<int> last) {
        // Fills the front with capital A so that the given codewords are the very last of the
        // message: with four of them, 89 go before. What they begin then really runs out of
        // codewords and does not find padding.
        std::vector<int> message(93 - last.size(), 1);
        message.insert(message.end(), last.begin(), last.end());
        return SymbolOf(4, message);
    };
    std::vector<int> wrongMode = SymbolOf(4, {});
    wrongMode[0] = 7;
    // The primary checks are computed again for mode 7. Left as they were, they would show one
    // wrong codeword, and the correction would turn it back into 4.
    AddChecks(wrongMode, 0, 10, 10, 1);
    std::vector<int> unreadable = SymbolOf(4, {});
    // Ten check symbols can repair five wrong codewords at most. None of these six was 17 before,
    // as they held the mode 4 and padding 33, so the damage is one too many.
    std::fill_n(unreadable.begin(), 6, 17);
    struct Case {
        std::vector<int> codewords;
        int errorCode;
        std::string message;
    };
    const std::vector<Case> cases{
        {std::vector<int>(143), kIncorrectCodewordCount, "Input must contain exactly 144 codewords."},
        {std::vector<int>(145), kIncorrectCodewordCount, "Input must contain exactly 144 codewords."},
        {unreadable, kCorrectionFailed, "Primary message correction failed"},
        {wrongMode, kInvalidMode, "Invalid or obsolete MaxiCode mode detected after primary correction: 7"},
        {endingWith({31, 0, 0, 0}), kIncompleteNumericShift, "Incomplete NS sequence"},
        {endingWith({31, 63, 63, 63, 63, 63}), kNumericShiftOverflow, "NS overflow"},
        {endingWith({27}), kIncompleteEci, "Incomplete ECI sequence"},
        {endingWith({27, 52, 1}), kIncompleteEci, "Incomplete ECI sequence"},
    };
    // Each case is copied out of the constant list, because decoding needs codewords it may write
    // to.
    for (auto [codewords, errorCode, message] : cases) {
        const ZVMaxi_DecoderResult result = MaxiCodeDecoder::Decode(codewords);
        EXPECT_FALSE(result.success) << message;
        EXPECT_EQ(result.errorCode, errorCode);
        EXPECT_EQ(result.message, message);
        // The letters before the faulty end were readable, yet a failed decoding must not hand out
        // part of a text.
        EXPECT_THAT(result.text, IsEmpty());
    }
}

TEST(MaxiCodeDecoder, CorrectsBothHalvesOfTheSecondaryMessage) {
    const std::vector<int> clean = CodewordsOf(Encode(BARCODE_MAXICODE, Letters(60), {.option1 = 5}));
    std::vector<int> damaged = clean;
    // Mode 5 has 56 secondary checks, 28 for each half, enough for 14 errors. The 28 codewords
    // from 20 on fall to the halves in turn, and the exclusive or with a nonzero value changes
    // every one, so both are damaged right up to the limit.
    for (int i = 20; i < 20 + 2 * 14; ++i) damaged[i] ^= 0x15;  // 14 errors in each half
    // Adds at most five errors to the primary part, as many as its ten checks can mend. The mode
    // is among them, so it has to be restored before the secondary part can be divided into data
    // and checks.
    std::fill_n(damaged.begin(), 5, 0);
    const ZVMaxi_DecoderResult result = MaxiCodeDecoder::Decode(damaged);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.text, Letters(60));
    // The repair is made in the caller's codewords. The first 88 are the 20 of the primary part
    // and the 68 secondary data of mode 5.
    EXPECT_TRUE(std::equal(damaged.begin(), damaged.begin() + 88, clean.begin()));
}

TEST(MaxiCode, ReadsEveryModeFromAPicture) {
    const std::string text = "PARCEL 1 OF 2";
    EXPECT_THAT(RoundTrip(text, {.option1 = 2, .primary = "152382802840001", .degrees = 30}),
                ReadsOnly(BarcodeType::kMaxiCode,
                          "152382802\x1d"
                          "840\x1d"
                          "001\x1d" +
                              text));
    EXPECT_THAT(RoundTrip(text, {.option1 = 3, .primary = "B1050056999", .degrees = 150}), ReadsOnly("B1050\x1d"
                                                                                                     "056\x1d"
                                                                                                     "999\x1d" +
                                                                                                     text));
    for (const int mode : {4, 5, 6}) {
        // Turns the three modes by 280, 350 and 420 degrees, the last being 60 again, so each is
        // read at another angle.
        const auto results = RoundTrip(text, {.option1 = mode, .degrees = 70.f * mode});
        ASSERT_THAT(results, ReadsOnly(text)) << mode;
        EXPECT_THAT(results[0].extra, Contains(Pair("mode", std::to_string(mode))));
        // The text is plain ASCII, for which the raw bytes and the decoded text have to agree.
        EXPECT_EQ(AsText(results[0].binaryData), results[0].textualData);
    }
}

TEST(MaxiCode, ReadsEveryPose) {
    const std::string text = Letters(60);
    for (auto [name, options] : Poses({.pitch = 6})) {
        if (name == "small") options.pitch = 3.5f;  // a dot must stay a dot
        EXPECT_THAT(RoundTrip(text, options), ReadsOnly(text)) << name;
    }
    for (const float degrees : {0.f, 45.f, 90.f, 135.f, 180.f, 225.f, 270.f, 315.f})
        EXPECT_THAT(RoundTrip(text, {.pitch = 4, .degrees = degrees}), ReadsOnly(text)) << degrees;
}

// A symbol that fills its picture, as encoders write one to a file, has no region around it: its bull's-eye is sought
// over the whole picture at every speed.
TEST(MaxiCode, ReadsASymbolThatFillsThePictureAtEverySpeed) {
    const std::string text = "Zentrova MaxiCode 0123";
    for (const float pitch : {4.f, 9.f}) {
        const ZVPoint size = PrintedSize(BARCODE_MAXICODE, text, {.pitch = pitch});
        // The frame is the printed size to the nearest pixel, so no margin of paper is left around
        // the symbol.
        const RenderOptions options{.pitch = pitch, .frameWidth = Round(size.x), .frameHeight = Round(size.y)};
        const ZVImage picture = Render(BARCODE_MAXICODE, text, options);
        for (int speed = 0; speed <= 3; ++speed)
            EXPECT_THAT(ScanMaxiCode(picture, speed), ReadsOnly(text)) << pitch << " pixels a module, speed " << speed;
    }
}

// The picture given a quarter turn clockwise `quarters` times, as a file is turned.
ZVImage Turned(ZVImage turned, int quarters) {
    for (int q = 0; q < quarters; ++q) {
        ZVImage next = ZVImage::Filled(turned.height, turned.width, 0);
        // A clockwise quarter turn swaps the sides and sends row y to the column height - 1 - y.
        // In a picture 4 wide and 3 high, the top left pixel goes to (2, 0), the top right of the
        // new one.
        for (int y = 0; y < turned.height; ++y)
            for (int x = 0; x < turned.width; ++x) next.At(turned.height - 1 - y, x) = turned.At(x, y);
        turned = std::move(next);
    }
    return turned;
}

// The middle of the light run through `p` along x (or y).
float MiddleOfLightRun(const ZVImage& image, ZVPointInt p, bool alongX) {
    // The point has to lie in a light run that ends inside the picture, since the two searches
    // stop at nothing but a pixel that is not light.
    const auto light = [&](int t) { return alongX ? image.At(t, p.y) > 128 : image.At(p.x, t) > 128; };
    int low = alongX ? p.x : p.y;
    int high = low;
    while (light(low - 1)) --low;
    while (light(high + 1)) ++high;
    // The result is in pixel edges, not pixel indices: the run from 10 to 13 covers 10 to 14, and
    // its middle is (10 + 13 + 1) / 2 = 12.
    return (low + high + 1) / 2.f;
}

// Some encoders draw the bull's-eye with a light centre about three rings wide, where this one draws it narrower.
// Redraws it so, over the same outer circle.
void WidenTheBullseyeCentre(ZVImage& image, int ink, int paper) {
    // The middle of the picture lies in the centre as drawn.
    ZVPointInt middle{image.width / 2, image.height / 2};
    ZVPoint centre;
    // The middle of a chord across a circle gives one coordinate of its centre, wherever the chord
    // lies. Each pass measures x, moves there and measures y; repeating it evens out the steps of
    // the pixel edges.
    for (int pass = 0; pass < 3; ++pass) {
        centre.x = MiddleOfLightRun(image, middle, true);
        middle.x = Truncate(centre.x);
        centre.y = MiddleOfLightRun(image, middle, false);
        middle.y = Truncate(centre.y);
    }
    // The outer edge of the third dark ring.
    int end = middle.x;
    // Counts colour changes to the right from the light centre: each of the three dark rings has
    // two, so the sixth leaves the third ring. The loop still advances once after that change, and
    // `end` is then the first light pixel, whose left side is the outer edge.
    for (int edges = 0; edges < 6; ++end)
        edges += (image.At(end, middle.y) > 128) != (image.At(end + 1, middle.y) > 128);
    const float outer = end - centre.x;
    constexpr float kCentreRadius = 1.55f;  // rings
    // From the centre outwards come 1.55 rings of light and five rings in turn dark and light. An
    // outer radius of 65.5 pixels thus gives rings of 10 and a centre of radius 15.5.
    const float ring = outer / (kCentreRadius + 5);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float r = Length(ZVPoint{x + 0.5f, y + 0.5f} - centre);
            if (r >= outer) continue;
            // Band 0 is the centre and the odd bands are ink. With rings of 10, a radius of 30
            // gives 1 + 1 = band 2, which is paper; just inside the outer edge it is band 5, so
            // the old outline stays dark.
            const int band = r < kCentreRadius * ring ? 0 : 1 + Truncate((r - kCentreRadius * ring) / ring);
            image.At(x, y) = band % 2 == 0 ? paper : ink;
        }
}

// The finder search takes such a centre on some turns only from the region halved, which speed 1 looks at where the
// frame gives nothing.
TEST(MaxiCode, ReadsABullseyeWithAWideCentreAtEveryQuarterTurnFromSpeed1) {
    const std::string text = "Zentrova MaxiCode 0123";
    for (const float pitch : {7.5f, 8.5f}) {
        const RenderOptions options{.pitch = pitch};
        ZVImage upright = Render(BARCODE_MAXICODE, text, options);
        // Redrawn once, before the turning, so the four pictures hold the same pixels and differ
        // in direction alone.
        WidenTheBullseyeCentre(upright, options.ink, options.paper);
        for (int quarters = 0; quarters < 4; ++quarters) {
            const ZVImage picture = Turned(upright.Clone(), quarters);
            for (int speed = 1; speed <= 2; ++speed)
                EXPECT_THAT(ScanMaxiCode(picture, speed), ReadsOnly(text))
                    << pitch << " pixels a module, " << quarters << " quarters, speed " << speed;
        }
    }
}

TEST(MaxiCode, IsLocatedFromItsTopLeft) {
    Scene scene(500, 500);
    // Turned by 200 degrees, the symbol has its own top left at the lower right of the picture.
    // Corners sorted by their place in the picture would therefore fail.
    const ZVQuad outline = scene.Place(BARCODE_MAXICODE, "CORNERS", {.pitch = 7, .degrees = 200});
    const auto results = ScanMaxiCode(scene.Photograph());
    ASSERT_THAT(results, ReadsOnly("CORNERS"));
    ExpectCorners(results[0].location, outline, 5);
}

std::vector<ZVMaxiOM> PlacementsIn(const ZVImage& image, int speed) {
    std::vector<ZVFinder> finders;
    ZVCommon2D::WorkAllowance allowance;
    const ZVRect whole{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
    ZVCommon2D::SearchForFinderPatternsInRegion(
        {.image = image, .kinds = FinderKind::kMaxiCode, .allowance = allowance}, whole.Corners(), std::array{128},
        finders);
    // The placement needs one certain bull's-eye. If none or several are found, the empty result
    // makes the callers' check for placements fail.
    if (finders.size() != 1) return {};
    MaxiCodeContainer container{.image = image, .finder = finders[0], .decodingSpeed = speed};
    return MaxiCodeDetector(container).FindOrientationModules();
}

TEST(MaxiCodeDetector, TellsTheTurnAndTheMirrorFromTheOrientationModules) {
    // Edge point 0 of a bull's-eye lies to the left of its centre, and 24 above it. A mirror turned half round is
    // upside down.
    struct Case {
        RenderOptions options;
        int rotation;
    };
    // The rotation counts 96 positions around the ring, so a quarter turn is 24 of them.
    for (const auto& [options, rotation] : {Case{{.pitch = 6}, 0}, Case{{.pitch = 6, .degrees = 90}, 24},
                                            Case{{.pitch = 6, .degrees = 180, .mirrored = true}, 0}}) {
        for (const int speed : {0, 2}) {
            const auto placements = PlacementsIn(Render(BARCODE_MAXICODE, Letters(40), options), speed);
            ASSERT_THAT(placements, Not(IsEmpty())) << rotation;
            // At speed 0 just the even rotations are tried. At the other speed the remainder by 1
            // is zero for any number, so nothing is asked there.
            for (const ZVMaxiOM& placement : placements) EXPECT_EQ(placement.rotation % (speed == 0 ? 2 : 1), 0);
            const ZVMaxiOM& best = std::ranges::max(placements, {}, &ZVMaxiOM::score);
            EXPECT_LE(ZVCircularDifference(best.rotation, rotation, 96), 2) << rotation;
            const ZVPoint origin = best.transform({0, 0});
            // The cross product of the two mapped axes keeps its sign under any turn and changes
            // it under a mirror. Left as they are, the axes (1, 0) and (0, 1) give 1; with x
            // reversed they give -1.
            const float turn = Cross(best.transform({1, 0}) - origin, best.transform({0, 1}) - origin);
            EXPECT_EQ(turn < 0, options.mirrored) << rotation;
        }
    }
}

TEST(MaxiCodeDetector, FitsThePlacementToTheDotsOfTheOrientationModules) {
    constexpr float kHalfHeight = 16 * kRowPitch + 0.5f;
    // The outline in the placement's own units, with the bull's-eye at the origin. It is 30 wide,
    // but from -14.5 to 15.5, so the origin lies half a unit off the middle; 16 row steps lie
    // above it and 16 below.
    constexpr ZVQuad kCorners{
        {-14.5f, -kHalfHeight}, {15.5f, -kHalfHeight}, {15.5f, kHalfHeight}, {-14.5f, kHalfHeight}};
    float error = 0;
    constexpr int kSymbols = 12;
    for (int i = 0; i < kSymbols; ++i) {
        Scene scene(400, 400);
        // Mixes pitches of 5, 6 and 7 pixels with tilts of 0, 0.05 and 0.1, each symbol turned 37
        // degrees further than the one before.
        const RenderOptions options{.pitch = 5.f + i % 3, .degrees = 37.f * i, .tilt = i % 3 * 0.05f};
        const ZVQuad outline = scene.Place(BARCODE_MAXICODE, Letters(30 + i), options);
        const auto placements = PlacementsIn(scene.Photograph({.blur = 0.8f}), 2);
        ASSERT_THAT(placements, Not(IsEmpty())) << i;
        const ZVQuad corners = std::ranges::max(placements, {}, &ZVMaxiOM::score).transform(kCorners);
        // Divided by the pitch, so that errors in pictures of different scale add up in modules.
        // The limit below is for the mean over 48 corners, and a single corner may lie farther
        // out.
        for (int k = 0; k < 4; ++k) error += Length(corners[k] - outline[k]) / options.pitch;
    }
    // Fitted to the bull's-eye alone, the corners are a module out.
    EXPECT_LT(error / (4 * kSymbols), 0.7f);
}

}  // namespace
}  // namespace NSZentrova::maxicode
