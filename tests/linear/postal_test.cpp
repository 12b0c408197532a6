#include <string>
#include <vector>

#include "linear/postal/australian_post.h"
#include "linear/postal/bar_lines.h"
#include "linear/postal/intelligent_mail.h"
#include "linear/postal/postnet.h"
#include "linear/postal/royal_mail.h"
#include "linear/read_region.h"

namespace NSZentrova::linear {
namespace {

using enum DecoderType;
using testing::Contains;
using testing::IsEmpty;
using testing::Key;
using testing::Not;
using testing::Pair;

// The bars of a symbol as the encoder prints it, upright. A two-state code's tall bars are ascenders.
std::vector<ZVPostalBarType> BarsOf(int symbology, std::string_view data) {
    const Modules modules = Encode(symbology, data);
    const int bottom = modules.height - 1;
    std::vector<ZVPostalBarType> bars;
    for (int x = 0; x < modules.width; x += 2) {
        const bool top = modules.At(x, 0);
        const bool low = modules.height == 3 && modules.At(x, bottom);
        bars.push_back(top && low ? ZVPostalBarTypeFull
                       : top      ? ZVPostalBarTypeAscender
                       : low      ? ZVPostalBarTypeDescender
                                  : ZVPostalBarTypeTracker);
    }
    return bars;
}

// The bars of a printed character: T, A, D and F.
std::vector<ZVPostalBarType> Letters(std::string_view letters) {
    std::vector<ZVPostalBarType> bars;
    for (const char letter : letters)
        bars.push_back(letter == 'F'   ? ZVPostalBarTypeFull
                       : letter == 'A' ? ZVPostalBarTypeAscender
                       : letter == 'D' ? ZVPostalBarTypeDescender
                                       : ZVPostalBarTypeTracker);
    return bars;
}

struct Symbol {
    int symbology;
    DecoderType type;
    std::string data;
    std::string text;
};

// Each code reads at every quarter turn, and read the other way up gives no other data.
TEST(Postal, ReadsEveryCodeAtEveryTurn) {
    const Symbol symbols[] = {
        {BARCODE_USPS_IMAIL, kPostalIMB, "01234567094987654321-01234567891", "0123456709498765432101234567891"},
        {BARCODE_USPS_IMAIL, kPostalIMB, "00040912345678901234", "00040912345678901234"},
        {BARCODE_POSTNET, kPostnet, "555551237", "5555512372"},
        {BARCODE_PLANET, kPlanet, "4012345235636", "40123452356366"},
        {BARCODE_AUSPOST, kAustralianPost, "39987520", "1139987520"},
        {BARCODE_AUSPOST, kAustralianPost, "3221132412345", "593221132412345"},
        {BARCODE_RM4SCC, kRoyalMail, "BX11LT1A", "BX11LT1A"},
        {BARCODE_KIX, kKIX, "2500GG30250", "2500GG30250"},
        {BARCODE_JAPANPOST, kJapanesePost, "15400233-16-4-205", "15400233-16-4-205"},
        {BARCODE_JAPANPOST, kJapanesePost, "123-4ABZ", "123-4ABZ"},
    };
    for (const auto& [symbology, type, data, text] : symbols)
        for (const float degrees : {0.f, 20.f, 90.f, 180.f, 270.f}) {
            EXPECT_THAT(Scan(Render(symbology, data, {.pitch = 3, .degrees = degrees}), {type}),
                        ReadsOnly(BarcodeTypeOf(type), text))
                << data << " at " << degrees;
        }
}

// A length range set for a postal code holds only Royal Mail and KIX, and those to their minimum; the other codes
// have lengths of their own.
TEST(Postal, KeepsToALengthRangeOnlyWhereTheCodeHasOne) {
    const Symbol symbols[] = {
        {BARCODE_POSTNET, kPostnet, "555551237", "5555512372"},
        {BARCODE_AUSPOST, kAustralianPost, "39987520", "1139987520"},
        {BARCODE_JAPANPOST, kJapanesePost, "123-4ABZ", "123-4ABZ"},
        {BARCODE_RM4SCC, kRoyalMail, "BX11LT1A", "BX11LT1A"},
    };
    for (const auto& [symbology, type, data, text] : symbols) {
        Config config = ConfigFor({type});
        config[type].minimumLength = 1;
        config[type].maximumLength = 3;
        EXPECT_THAT(Scan(Render(symbology, data, {.pitch = 3}), config), ReadsOnly(text)) << data;
    }
}

// Read backwards, or with ascenders and descenders exchanged, these symbols pass their checks with other data.
TEST(Postal, ReadsNoMirrorImageOfASymbolTurnedHalfRound) {
    const Symbol symbols[] = {
        {BARCODE_POSTNET, kPostnet, "72793", "727932"},
        {BARCODE_JAPANPOST, kJapanesePost, "3608-377835", "3608-377835"},
        {BARCODE_JAPANPOST, kJapanesePost, "9864279835", "9864279835"},
    };
    for (const auto& [symbology, type, data, text] : symbols) {
        const Config config = ConfigFor({kPostalIMB, kPostnet, kPlanet, kJapanesePost});
        EXPECT_THAT(Scan(Render(symbology, data, {.pitch = 3, .degrees = 180}), config), ReadsOnly(text)) << data;
    }
}

// KIX has no frame and no check: turned half round, its bars spell other characters just as well ("2500GG30250"
// turned is "Z5HZN88ZZ5H"). Only a reading that alone begins like an address, with a postcode's four digits, shows
// which way up the symbol is.
TEST(Postal, ReadsKixOnlyTheWayUpThatItsTextProves) {
    const struct {
        std::string data;
        bool proven;
    } cases[] = {
        {"2500GG30250", true},
        {"1231FZ13XHS", true},
        {"ABCD1234", false},    // neither way begins with digits
        {"2500GG5555", false},  // turned half round it begins "5555"
    };
    for (const auto& [data, proven] : cases)
        for (const float degrees : {0.f, 90.f, 180.f, 270.f, 185.f})
            for (const float pitch : {3.f, 5.f}) {
                const auto results = Scan(Render(BARCODE_KIX, data, {.pitch = pitch, .degrees = degrees}), {kKIX});
                if (proven)
                    EXPECT_THAT(results, ReadsOnly(BarcodeType::kKIX, data)) << data << " at " << degrees;
                else
                    EXPECT_THAT(results, IsEmpty()) << data << " at " << degrees;
            }
}

// The outline begins where the symbol's own first bar begins, at its top, whichever way up it is.
TEST(Postal, LocatesASymbolFromItsFirstBar) {
    for (const auto& [symbology, type, data, text] :
         {Symbol{BARCODE_USPS_IMAIL, kPostalIMB, "01234567094987654321-01234567891", ""},
          Symbol{BARCODE_POSTNET, kPostnet, "555551237", ""}, Symbol{BARCODE_RM4SCC, kRoyalMail, "BX11LT1A", ""}})
        for (const float degrees : {0.f, 30.f, 180.f, 250.f}) {
            SCOPED_TRACE(testing::Message() << data << " at " << degrees);
            Scene scene(800, 800);
            const ZVQuad outline = scene.Place(symbology, data, {.pitch = 3, .degrees = degrees});
            const auto results = Scan(scene.Photograph({.blur = 0.5f, .noise = 2}), {type});
            ASSERT_EQ(results.size(), 1u);
            for (size_t i = 0; i < 4; ++i) EXPECT_LE(Length(results[0].location[i] - outline[i]), 4) << "corner " << i;
        }
}

// Print or blur can break a symbol's region up. The symbol is followed beyond a region that holds only its first part,
// up to its last bars, however few they are.
TEST(Postal, FollowsASymbolBeyondItsRegion) {
    for (const auto& [symbology, type, data, text] : {Symbol{BARCODE_POSTNET, kPostnet, "555551237", "5555512372"},
                                                      Symbol{BARCODE_RM4SCC, kRoyalMail, "SN34RD1A", "SN34RD1A"}}) {
        Scene scene(900, 200);
        const ZVQuad outline = scene.Place(symbology, data, {.pitch = 3, .degrees = 5});
        const ZVPoint before = (outline[1] - outline[0]) * 0.08f;
        const ZVQuad firstPart(outline[0] - before, Lerp(outline[0], outline[1], 0.55f),
                               Lerp(outline[3], outline[2], 0.55f), outline[3] - before);
        EXPECT_THAT(ReadRegion(scene.Photograph({.blur = 0.5f}), firstPart, ConfigFor({type})), ReadsOnly(text));
    }
}

// Blur takes more from the short bars than from the tall ones, and the region finder may then offer a symbol as
// fragments in line, none of which holds enough of it to read.
TEST(Postal, ReadsASymbolThatBlurBreaksIntoFragments) {
    for (const float blur : {1.8f, 2.f}) {
        Scene scene(1280, 720);
        scene.Place(BARCODE_POSTNET, "915803627", {.pitch = 4.5f, .degrees = 5, .centre = ZVPoint{640, 360}});
        Config config = ConfigFor({kPostnet});
        config.decodingSpeed = 2;
        EXPECT_THAT(Scan(scene.Photograph({.blur = blur, .noise = 3}), config), ReadsOnly("9158036279")) << blur;
    }
}

TEST(Postal, ReadsSmallSymbols) {
    for (const auto& [symbology, type, data, text] :
         {Symbol{BARCODE_USPS_IMAIL, kPostalIMB, "00123123456123456789-12345", "0012312345612345678912345"},
          Symbol{BARCODE_JAPANPOST, kJapanesePost, "92064099-43-6", "92064099-43-6"}})
        EXPECT_THAT(Scan(Render(symbology, data, {.pitch = 1.6f, .degrees = 8}), {type}), ReadsOnly(text));
}

TEST(PostalIMB, SplitsTheTrackingAndRoutingCodes) {
    const struct {
        std::string data;
        std::map<std::string, std::string> fields;
    } cases[] = {
        {"01234567094987654321-01234567891",
         {{"barcode_id", "01"},
          {"service_type", "234"},
          {"mailer_id", "567094"},
          {"serial_num", "987654321"},
          {"zip", "01234"},
          {"plus4", "5678"},
          {"delivery_pt", "91"}}},
        {"01234967094987654321-012345678",
         {{"barcode_id", "01"},
          {"service_type", "234"},
          {"mailer_id", "967094987"},
          {"serial_num", "654321"},
          {"zip", "01234"},
          {"plus4", "5678"}}},
        // The routing codes stored as 1 and 100001.
        {"00040912345678901234-00000",
         {{"barcode_id", "00"},
          {"service_type", "040"},
          {"mailer_id", "912345678"},
          {"serial_num", "901234"},
          {"zip", "00000"}}},
        {"00040912345678901234-000000000",
         {{"barcode_id", "00"},
          {"service_type", "040"},
          {"mailer_id", "912345678"},
          {"serial_num", "901234"},
          {"zip", "00000"},
          {"plus4", "0000"}}},
        {"00040912345678901234",
         {{"barcode_id", "00"}, {"service_type", "040"}, {"mailer_id", "912345678"}, {"serial_num", "901234"}}},
    };
    for (const auto& [data, fields] : cases) {
        const auto symbol = PostalIMB::Decode(BarsOf(BARCODE_USPS_IMAIL, data));
        ASSERT_TRUE(symbol) << data;
        EXPECT_EQ(symbol->extras, fields) << data;
        std::string digits = data;
        std::erase(digits, '-');
        EXPECT_EQ(symbol->text, digits);
    }
}

TEST(PostalIMB, RefusesAWrongLengthOrFrameCheck) {
    const std::vector<ZVPostalBarType> bars = BarsOf(BARCODE_USPS_IMAIL, "01234567094987654321-01234567891");
    ASSERT_TRUE(PostalIMB::Decode(bars));
    EXPECT_FALSE(PostalIMB::Decode(std::span(bars).first(64)));
    std::vector<ZVPostalBarType> longer = bars;
    longer.push_back(ZVPostalBarTypeTracker);
    EXPECT_FALSE(PostalIMB::Decode(longer));
    // Each bar changed to every other state: no frame check lets one wrong bar through.
    for (size_t bar = 0; bar < bars.size(); ++bar)
        for (const ZVPostalBarType state :
             {ZVPostalBarTypeTracker, ZVPostalBarTypeAscender, ZVPostalBarTypeDescender, ZVPostalBarTypeFull}) {
            if (state == bars[bar]) continue;
            std::vector<ZVPostalBarType> wrong = bars;
            wrong[bar] = state;
            EXPECT_FALSE(PostalIMB::Decode(wrong)) << bar;
        }
}

TEST(Postnet, NamesTheFieldsOfEachLength) {
    const struct {
        int symbology;
        std::string data;
        std::map<std::string, std::string> fields;
    } cases[] = {
        {BARCODE_POSTNET, "12345", {{"barcode_type", "A"}, {"zip", "12345"}, {"check_digit", "5"}}},
        {BARCODE_POSTNET, "123456", {{"barcode_type", "B"}, {"zip", "???12"}, {"plus4", "3456"}, {"check_digit", "9"}}},
        {BARCODE_POSTNET,
         "12345678901",
         {{"barcode_type", "DPBC"}, {"zip", "12345"}, {"plus4", "6789"}, {"delivery_pt", "01"}, {"check_digit", "4"}}},
        {BARCODE_PLANET, "12345678901", {{"service", "12"}, {"tracking_num", "345678901"}, {"check_digit", "4"}}},
        {BARCODE_PLANET, "1234567890123", {{"service", "12"}, {"tracking_num", "34567890123"}, {"check_digit", "9"}}},
    };
    for (const auto& [symbology, data, fields] : cases) {
        const std::vector<ZVPostalBarType> bars = BarsOf(symbology, data);
        const bool planet = symbology == BARCODE_PLANET;
        const auto symbol = Postnet::Decode(bars, planet);
        ASSERT_TRUE(symbol) << data;
        EXPECT_EQ(symbol->extras, fields) << data;
        // 62 bars are 12 digits of either code.
        if (bars.size() == 62) {
            EXPECT_FALSE(Postnet::Decode(bars, !planet)) << data;
        }
    }
    EXPECT_EQ(Postnet::ParsePostnet("12345").message, "Invalid length: too short");
    EXPECT_EQ(Postnet::ParsePostnet("12345678").message, "Invalid length: 8");
    EXPECT_EQ(Postnet::ParsePlanet("1234567890").message, "Invalid length: must be 12 or 14 digits");
}

TEST(Postnet, RefusesDigitsThatDoNotCheck) {
    const std::vector<ZVPostalBarType> bars = BarsOf(BARCODE_POSTNET, "12345");
    ASSERT_TRUE(Postnet::Decode(bars, false));
    std::vector<ZVPostalBarType> changed = bars;
    std::swap(changed[1], changed[4]);  // 1 (00011) becomes 7 (10001)
    EXPECT_FALSE(Postnet::Decode(changed, false));
    changed = bars;
    changed[3] = ZVPostalBarTypeAscender;  // three tall bars
    EXPECT_FALSE(Postnet::Decode(changed, false));
    changed = bars;
    changed.front() = ZVPostalBarTypeTracker;
    EXPECT_FALSE(Postnet::Decode(changed, false));
    // Digits that add up but whose parse finds the check digit wrong are reported, with the complaint.
    EXPECT_EQ(Postnet::ParsePostnet("123455").message, "");
    EXPECT_EQ(Postnet::ParsePostnet("123450").message, "Check digit mismatch");
}

TEST(AustralianPost, CorrectsABarAndReadsTheCustomerField) {
    std::vector<ZVPostalBarType> bars = BarsOf(BARCODE_AUSPOST, "39987520");
    bars[9] = bars[9] == ZVPostalBarTypeFull ? ZVPostalBarTypeTracker : ZVPostalBarTypeFull;
    auto symbol = AustralianPost::Decode(bars);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "1139987520");
    EXPECT_EQ(symbol->extras, (std::map<std::string, std::string>{{"fcc", "11"}, {"dpid", "39987520"}}));

    symbol = AustralianPost::Decode(BarsOf(BARCODE_AUSPOST, "5695662812345678"));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "595695662812345678");
    EXPECT_THAT(symbol->extras, Contains(Pair("customer_info", "12345678")));
    EXPECT_THAT(symbol->extras, Contains(Key("customer_info_raw")));

    symbol = AustralianPost::Decode(BarsOf(BARCODE_AUSPOST, "12345678Zentrova 1"));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "6212345678Zentrova 1");
    EXPECT_THAT(symbol->extras, Contains(Pair("customer_info", "Zentrova 1")));
    EXPECT_THAT(symbol->extras, Not(Contains(Key("customer_info_alpha"))));
}

TEST(AustralianPost, RefusesOtherFormatsAndFrames) {
    for (const int symbology : {BARCODE_AUSREPLY, BARCODE_AUSROUTE, BARCODE_AUSREDIRECT})
        EXPECT_FALSE(AustralianPost::Decode(BarsOf(symbology, "12345678"))) << symbology;
    std::vector<ZVPostalBarType> bars = BarsOf(BARCODE_AUSPOST, "39987520");
    bars.front() = ZVPostalBarTypeFull;
    EXPECT_FALSE(AustralianPost::Decode(bars));
    // Three wrong bars in three symbols are more than the parity can mend.
    bars = BarsOf(BARCODE_AUSPOST, "39987520");
    for (const size_t bar : {7, 13, 19})
        bars[bar] = bars[bar] == ZVPostalBarTypeFull ? ZVPostalBarTypeTracker : ZVPostalBarTypeFull;
    EXPECT_FALSE(AustralianPost::Decode(bars));
}

TEST(RoyalMail, ChecksAndCountsCharacters) {
    using RoyalMail::RMSubtype;
    const Config defaults = ConfigFor({kRoyalMail, kKIX});
    const auto read = [](int symbology, std::string_view data, const Config& config, RMSubtype subtype) {
        const auto symbol = RoyalMail::Decode(BarsOf(symbology, data), config, subtype);
        return symbol ? symbol->text : "none";
    };
    EXPECT_EQ(read(BARCODE_RM4SCC, "SN34RD1A", defaults, RMSubtype::kRoyalMail), "SN34RD1A");
    EXPECT_EQ(read(BARCODE_RM4SCC, "Z0Z0", defaults, RMSubtype::kRoyalMail), "Z0Z0");
    Config six = defaults;
    six[kRoyalMail].minimumLength = 6;
    EXPECT_EQ(read(BARCODE_RM4SCC, "Z0Z0Z", six, RMSubtype::kRoyalMail), "none");
    EXPECT_EQ(read(BARCODE_RM4SCC, "Z0Z0Z0", six, RMSubtype::kRoyalMail), "Z0Z0Z0");

    // The check character of "SN34RD1A" is not "S".
    std::vector<ZVPostalBarType> wrongCheck = BarsOf(BARCODE_RM4SCC, "SN34RD1A");
    std::copy_n(wrongCheck.begin() + 1, 4, wrongCheck.end() - 5);
    EXPECT_FALSE(RoyalMail::Decode(wrongCheck, defaults, RMSubtype::kRoyalMail));

    EXPECT_EQ(read(BARCODE_KIX, "1234567", defaults, RMSubtype::kKIX), "none");
    EXPECT_EQ(read(BARCODE_KIX, "12345678", defaults, RMSubtype::kKIX), "12345678");
    EXPECT_EQ(read(BARCODE_KIX, "12345678", defaults, RMSubtype::kRoyalMail), "none");
}

// A control code stands for a letter together with the digit after it; after anything else it spells nothing.
TEST(JapanPost, RefusesAControlCodeBeforeANonDigit) {
    const auto character = [](std::string_view data, int index) {
        const std::vector<ZVPostalBarType> bars = BarsOf(BARCODE_JAPANPOST, data);
        return std::vector(bars.begin() + 2 + 3 * index, bars.begin() + 5 + 3 * index);
    };
    const auto cc1 = character("A", 0);
    const auto fill = character("1", 1);  // CC4
    // CC1, hyphen and 18 fill characters add up to 273, which the check value 12 (CC2) makes a multiple of 19.
    std::vector<ZVPostalBarType> bars = Letters("FD");
    for (const auto& part : {cc1, character("-", 0)}) bars.insert(bars.end(), part.begin(), part.end());
    for (int k = 0; k < 18; ++k) bars.insert(bars.end(), fill.begin(), fill.end());
    const auto check = character("K", 0);
    bars.insert(bars.end(), check.begin(), check.end());
    for (const ZVPostalBarType bar : Letters("DF")) bars.push_back(bar);
    EXPECT_FALSE(RoyalMail::Decode(bars, ConfigFor({kJapanesePost}), RoyalMail::RMSubtype::kJapanesePost));

    const auto symbol = RoyalMail::Decode(BarsOf(BARCODE_JAPANPOST, "A1Z"), ConfigFor({kJapanesePost}),
                                          RoyalMail::RMSubtype::kJapanesePost);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "A1Z");
}

// A dark bar, three pixels wide, from row 10 to row 89, with a gap of paper across it.
ZVImage BarWithGap(int gapStart, int gapLength) {
    ZVImage image = ZVImage::Filled(100, 100, 230);
    for (int y = 10; y < 90; ++y)
        for (int x = 49; x <= 51; ++x)
            if (y < gapStart || y >= gapStart + gapLength) image.At(x, y) = 25;
    return image;
}

TEST(BarLines, FollowABarAcrossNoiseButNotAcrossAGap) {
    for (const auto& [gap, end] : {std::pair{3, 89.f}, {8, 59.f}}) {
        BarLine line{{50, 30}, {50, 45}};
        ZVExpandLineByColor(line, 4, 3, 64, BarWithGap(60, gap), 3, 0);
        EXPECT_NEAR(line.start.y, 10, 1) << gap;
        EXPECT_NEAR(line.end.y, end, 1) << gap;
    }
    // Each end moves at most four times the line's length.
    BarLine line{{50, 48}, {50, 52}};
    ZVExpandLineByColor(line, 4, 3, 64, BarWithGap(0, 0), 3, 0);
    EXPECT_NEAR(line.start.y, 28, 1);
    EXPECT_NEAR(line.end.y, 72, 1);
}

// Beyond the picture lies paper: a bar that reaches the picture's edge ends there, and a block whose first bar stands
// at the picture's left edge still shows all its bars, where the image's edges are the picture's.
TEST(BarLines, EndAtThePicturesEdge) {
    ZVImage image = ZVImage::Filled(30, 40, 230);
    for (int bar = 0; bar < 5; ++bar)
        for (int y = 0; y < 40; ++y)
            for (int x = 4 * bar; x < 4 * bar + 2; ++x) image.At(x, y) = 25;
    BarLine line{{8.5f, 15}, {8.5f, 25}};
    ZVExpandLineByColor(line, 4, 3, 64, image, 3, 0);
    EXPECT_NEAR(line.start.y, 0, 1);
    EXPECT_NEAR(line.end.y, 39, 1);

    ZVCharacterBlock block;
    block.first = {{-0.5f, 15}, {17.5f, 15}};
    block.last = {{-0.5f, 25}, {17.5f, 25}};
    block.elementCount = 9;
    block.bestThreshold = 128;
    block.firstIsDark = true;
    EXPECT_THAT(ZVGetBarsLinesFromBlock(image, block, true, 0), IsEmpty());
    const std::vector<BarLine> lines = ZVGetBarsLinesFromBlock(image, block, true, 0, true);
    ASSERT_EQ(lines.size(), 5u);
    for (const BarLine& bar : lines) EXPECT_NEAR(bar.Length(), 39, 1.5f);
}

TEST(BarLines, FindEveryBarOfABlockAlongItsLength) {
    // Seven bars, two pixels wide and four apart, with the third and sixth longer on each side.
    ZVImage image = ZVImage::Filled(80, 60, 230);
    for (int bar = 0; bar < 7; ++bar) {
        const bool tall = bar == 2 || bar == 5;
        for (int y = tall ? 10 : 20; y < (tall ? 50 : 40); ++y)
            for (int x = 10 + 4 * bar; x < 12 + 4 * bar; ++x) image.At(x, y) = 25;
    }
    ZVCharacterBlock block;
    block.first = {{10, 25}, {38, 25}};
    block.last = {{10, 35}, {38, 35}};
    block.elementCount = 13;
    block.bestThreshold = 128;
    const std::vector<BarLine> lines = ZVGetBarsLinesFromBlock(image, block, true, 0);
    ASSERT_EQ(lines.size(), 7u);
    for (int bar = 0; bar < 7; ++bar) {
        const bool tall = bar == 2 || bar == 5;
        EXPECT_NEAR(lines[bar].Middle().x, 11 + 4 * bar, 2) << bar;
        EXPECT_NEAR(lines[bar].start.y, tall ? 10 : 20, 1.5f) << bar;
        EXPECT_NEAR(lines[bar].end.y, tall ? 49 : 39, 1.5f) << bar;
    }
    // A block seen on one line only has no height to look for the bars in.
    block.last = block.first;
    EXPECT_THAT(ZVGetBarsLinesFromBlock(image, block, true, 0), IsEmpty());
}

}  // namespace
}  // namespace NSZentrova::linear
