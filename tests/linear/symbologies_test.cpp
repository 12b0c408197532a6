#include <numeric>

#include "linear/read_region.h"
#include "model/options.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using testing::Contains;
using testing::IsEmpty;
using testing::Pair;

std::string Bytes(int first, int last) {
    std::string bytes(last - first + 1, '\0');
    std::iota(bytes.begin(), bytes.end(), static_cast<char>(first));
    return bytes;
}

// The bytes of the only result, which must be the same in both reading directions and with both searches.
std::string ReadEveryWay(const Modules& modules, Config config) {
    std::vector<std::string> readings;
    for (const bool misshaped : {false, true})
        for (const bool upsideDown : {false, true}) {
            config.enableMisshaped1D = misshaped;
            std::string& reading = readings.emplace_back();
            for (const BaseResult& result : ReadRegion(modules, config, upsideDown))
                reading.append(result.binaryData.begin(), result.binaryData.end());
        }
    EXPECT_THAT(readings, testing::Each(readings.front()));
    return readings.front();
}

Config WithChecksum(DecoderType type, int checksum) {
    Config config = ConfigFor({type});
    config[type].checksum = checksum;
    return config;
}

// Wide elements, '1', are three modules.
Modules FromClasses(std::string_view classes) {
    std::vector<int> widths;
    for (const char element : classes)
        if (element != ' ') widths.push_back(element == '1' ? 3 : 1);
    return Modules::FromWidths(widths);
}

TEST(LinearSymbologies, ReadEveryByte) {
    const struct {
        int symbology;
        DecoderType type;
    } cases[] = {{BARCODE_CODE128, kCode128},
                 {BARCODE_CODE93, kCode93},
                 {BARCODE_EXCODE39, kCode39},
                 {BARCODE_TELEPEN, kTelepen}};
    for (const auto& [symbology, type] : cases)
        for (int first = 0; first < 128; first += 16) {
            std::string text = Bytes(first, first + 15);
            if (type == kTelepen) std::erase(text, '\x10');  // switches to numeric mode
            EXPECT_EQ(ReadEveryWay(Encode(symbology, text), ConfigFor({type})), text) << TypeName(type);
        }
}

TEST(LinearSymbologies, ReadEveryCharacter) {
    const struct {
        int symbology;
        DecoderType type;
        std::string data;
        std::string text = data;
    } cases[] = {
        {BARCODE_CODE128, kCode128, "9495969798990001"},
        {BARCODE_CODE128, kCode128, "a\1b\2\3\4cde1234567f"},
        {BARCODE_CODE128, kCode128, "a\xE9z\xC0\xC1\xC2\xC3\xC4\xC5\xC6q\xC7\xC8\xC9\xCA\xCBplain text"},
        {BARCODE_CODE39, kCode39, "$/+% -."},
        {BARCODE_CODABAR, kCodabar, "A0123456789B"},
        {BARCODE_CODABAR, kCodabar, "C-$:/.+D"},
        {BARCODE_CODE11, kCode11, "0123456789-", "0123456789-06"},
        {BARCODE_C25IND, kCode25, "0123456789"},
        {BARCODE_C25IATA, kIATA25, "0123456789"},
        {BARCODE_C25STANDARD, kMatrix25, "0123456789"},
        {BARCODE_C25LOGIC, kDatalogic25, "0123456789"},
        {BARCODE_C25INTER, kInterleaved25, "01234567891032547698"},
        {BARCODE_ITF14, kITF14, "1234567890123", "12345678901231"},
        {BARCODE_CODE32, kCode32, "01234567", "012345676"},
        {BARCODE_CODE32, kCode32, "98765432", "987654326"},
        {BARCODE_EANX, kEan8, "9638507", "96385074"},
        {BARCODE_UPCA, kUpcA, "03600029145", "036000291452"},
    };
    for (const auto& [symbology, type, data, text] : cases)
        EXPECT_EQ(ReadEveryWay(Encode(symbology, data), ConfigFor({type})), text) << TypeName(type);

    const Modules coop = FromClasses("1010 110000 000110 001010 001100 010010 010100 011000 100010 100100 101000 011");
    EXPECT_EQ(ReadEveryWay(coop, ConfigFor({kCOOP25})), "0123456789");
}

TEST(LinearSymbologies, VerifyAndRemoveCheckCharacters) {
    const struct {
        int symbology;
        int encoderOption;
        DecoderType type;
        int checksum;
    } cases[] = {
        {BARCODE_CODE39, 1, kCode39, 1},   {BARCODE_CODE11, 1, kCode11, 1},          {BARCODE_CODE11, 0, kCode11, 2},
        {BARCODE_MSI_PLESSEY, 1, kMsi, 1}, {BARCODE_MSI_PLESSEY, 5, kMsi, 2},        {BARCODE_MSI_PLESSEY, 2, kMsi, 3},
        {BARCODE_MSI_PLESSEY, 6, kMsi, 4}, {BARCODE_MSI_PLESSEY, 3, kMsi, 5},        {BARCODE_MSI_PLESSEY, 4, kMsi, 6},
        {BARCODE_C25IND, 1, kCode25, 1},   {BARCODE_C25INTER, 1, kInterleaved25, 1},
    };
    const std::string text = "7512345678904";
    for (const auto& [symbology, encoderOption, type, checksum] : cases) {
        const Config config = WithChecksum(type, checksum);
        EXPECT_EQ(ReadEveryWay(Encode(symbology, text, {.option2 = encoderOption}), config), text) << checksum;
        const Modules unchecked = Encode(symbology, text + "0", {.option2 = type == kCode11 ? 2 : 0});
        EXPECT_THAT(ReadRegion(unchecked, config), IsEmpty()) << TypeName(type) << checksum;
    }
}

TEST(LinearSymbologies, RefuseWhatTheSettingsExclude) {
    Config shortOnly = ConfigFor({kCode128});
    shortOnly.SetLengthRange(kCode128, 1, 4);
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE128, "ABCD"), shortOnly), ReadsOnly("ABCD"));
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE128, "ABCDE"), shortOnly), IsEmpty());
    EXPECT_THAT(ReadRegion(Encode(BARCODE_C25INTER, "1234"), ConfigFor({kInterleaved25})), IsEmpty());
    EXPECT_THAT(ReadRegion(Encode(BARCODE_C25INTER, "12345678901230"), ConfigFor({kITF14})), IsEmpty());
    EXPECT_THAT(ReadRegion(Encode(BARCODE_MSI_PLESSEY, "0000000", {.option2 = 1}), ConfigFor({kMsi})), IsEmpty());
    for (const auto& [symbology, data] : {std::pair{BARCODE_EANX, "9638507"},
                                          {BARCODE_UPCE, "0123456"},
                                          {BARCODE_UPCE, "1123456"},
                                          {BARCODE_UPCA, "03600029145"}})
        EXPECT_THAT(ReadRegion(Encode(symbology, data), ConfigFor({kEan13})), IsEmpty()) << data;
}

TEST(Code128, OnlyASwitchThatEndsGs1DataIsALinkageFlag) {
    const Config config = ConfigFor({kCode128});
    const auto plain = ReadRegion(Encode(BARCODE_CODE128, "123499"), config);
    ASSERT_THAT(plain, ReadsOnly("123499"));
    EXPECT_THAT(plain[0].extra, IsEmpty());

    const auto gs1 = ReadRegion(Encode(BARCODE_GS1_128, "[10]AB[21]1299", {.gs1 = true}), config);
    ASSERT_THAT(gs1, ReadsOnly("10AB\x1D"
                               "211299"));
    EXPECT_THAT(gs1[0].extra, testing::ElementsAre(Pair("gs1", "1")));

    // The last row of a composite is its linear half.
    Modules linked = Encode(BARCODE_GS1_128_CC, "[21]A1", {.gs1 = true, .primary = "[01]12345678901231"});
    linked.dark.erase(linked.dark.begin(), linked.dark.end() - linked.width);
    linked.height = 1;
    const auto composite = ReadRegion(linked, config);
    ASSERT_THAT(composite, ReadsOnly("0112345678901231"));
    EXPECT_TRUE(composite[0].linkageFlag);
}

TEST(Code128, ASymbolWithoutDataIsNoResult) {
    // Start B and FNC1, whose check character is 0; start A and 102, whose check character is FNC1 too.
    for (const std::string_view widths : {"2112144111312122222331112", "2114124111314111312331112"}) {
        std::vector<int> modules;
        for (const char width : widths) modules.push_back(width - '0');
        EXPECT_THAT(ReadRegion(Modules::FromWidths(modules), ConfigFor({kCode128})), IsEmpty());
    }
}

TEST(Code39, IsCode32OrAVehicleNumberOnlyWhenItChecks) {
    const Config both = ConfigFor({kCode39, kCode32});
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE32, "01234567"), both), ReadsOnly(BarcodeType::kCode32, "012345676"));
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE39, "0CSSBB"), both), ReadsOnly(BarcodeType::kCode39, "0CSSBB"));
    // 1000000002: ten digits, whose last nine would check.
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE39, "XTPLJ2"), both), ReadsOnly(BarcodeType::kCode39, "XTPLJ2"));

    Config vin = both;
    vin.enableVINRestrictions = true;
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE39, "I1M8GDM9AXKPO42788"), vin), ReadsOnly("1M8GDM9AXKP042788"));
    EXPECT_THAT(ReadRegion(Encode(BARCODE_CODE39, "1M8GDM9A1KP042788"), vin), IsEmpty());
}

TEST(Codabar, NamesItsStartAndStop) {
    const auto results = ReadRegion(Encode(BARCODE_CODABAR, "A12D"), ConfigFor({kCodabar}));
    ASSERT_THAT(results, ReadsOnly(BarcodeType::kCodabar, "A12D"));
    EXPECT_THAT(results[0].extra, testing::ElementsAre(Pair("start_character", "A"), Pair("stop_character", "D")));
}

TEST(Telepen, ReadsACheckOfZeroAndNumericData) {
    const Config config = ConfigFor({kTelepen});
    EXPECT_EQ(ReadEveryWay(Encode(BARCODE_TELEPEN, "A>"), config), "A>");
    EXPECT_EQ(ReadEveryWay(Encode(BARCODE_TELEPEN, "A\x10\x1B\x2C\x12\x10z"), config), "A00171Xz");
    // The numeric start, the value 18, its check character 109 and the matching stop.
    EXPECT_EQ(ReadEveryWay(FromClasses("000000001001 111110 000101000000 10010000000"), config), "1X");
    const auto numeric = ReadRegion(Encode(BARCODE_TELEPEN_NUM, "00171X99"), config);
    ASSERT_EQ(numeric.size(), 1u);
    EXPECT_THAT(numeric[0].extra, Contains(Pair("NumericResult", "00171X99")));
}

// The encoder appends the check digit, and the first digit or the check digit selects the number sets.
TEST(UpcEan, ReadsEveryArrangementOfNumberSets) {
    const Config config = ConfigFor({kEan13, kEan8, kUpcA, kUpcE, kUpcE1});
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string ean = digit + std::string("01234567890123456789").substr(digit - '0', 11);
        const std::string addOn = std::string("5249") + digit;
        EXPECT_THAT(ReadEveryWay(Encode(BARCODE_EANX, ean + "+" + addOn), config),
                    testing::MatchesRegex(ean.substr(digit == '0' ? 1 : 0) + "." + addOn));
        for (const std::string system : {"0", "1"})
            for (const std::string& upce : {system + "1" + digit + "3456", system + "65432" + digit}) {
                const std::string issue{'1', digit};
                EXPECT_THAT(ReadEveryWay(Encode(BARCODE_UPCE, upce + "+" + issue), config),
                            testing::MatchesRegex(upce + "." + issue));
            }
    }
}

TEST(UpcEan, GivesUpcEInTheFormAskedFor) {
    const Modules symbol = Encode(BARCODE_UPCE, "0123456");
    Config config = ConfigFor({kUpcE});
    EXPECT_THAT(ReadRegion(symbol, config), ReadsOnly(BarcodeType::kUpcE, "01234565"));
    const ScopedOption noLeadingZero(options::upceLeadingZero, 0);
    EXPECT_THAT(ReadRegion(symbol, config), ReadsOnly("1234565"));
    config[kUpcE].expandToUPCA = true;
    EXPECT_THAT(ReadRegion(symbol, config), ReadsOnly(BarcodeType::kUpcE, "012345000065"));
}

TEST(UpcEan, RefusesAWrongCheckDigit) {
    Modules symbol = Encode(BARCODE_EANX, "400638133393");
    const Modules other = Encode(BARCODE_EANX, "400638133394");
    std::copy(other.dark.end() - 10, other.dark.end(), symbol.dark.end() - 10);
    EXPECT_THAT(ReadRegion(symbol, ConfigFor({kEan13})), IsEmpty());
}

// An add-on stands apart from its symbol, and in a frame it may have a region of its own, beyond the lines of the
// symbol's region. It must be read all the same, at the quickest speed too.
TEST(UpcEan, ReadsAnAddOnBeyondTheRegionOfItsSymbol) {
    const RenderOptions options{.option2 = 9,  // modules between the symbol and its add-on
                                .pitch = 5.255f,
                                .degrees = 225,
                                .centre = ZVPoint{848, 571},
                                .frameWidth = 1394,
                                .frameHeight = 1080};
    const ZVImage image = Render(BARCODE_EANX, "909098548463+28799", options);
    for (const int speed : {0, 2}) {
        Config config = ConfigFor({kEan13});
        config.decodingSpeed = speed;
        EXPECT_THAT(Scan(image, config), ReadsOnly("909098548463728799")) << speed;
    }
}

// The bars of a symbol printed thinner than its spaces by a share of a module: each module is drawn as `parts`
// columns, and every bar loses one of them to the spaces beside it.
Modules WithThinBars(const Modules& symbol, int parts) {
    std::vector<int> widths;
    const int row = symbol.height / 2;
    int x = 0;
    while (x < symbol.width && !symbol.At(x, row)) ++x;
    for (int run = 0; x < symbol.width; ++run) {
        const int begin = x;
        while (x < symbol.width && symbol.At(x, row) == symbol.At(begin, row)) ++x;
        widths.push_back((x - begin) * parts + (run % 2 == 0 ? -1 : 1));
    }
    if (widths.size() % 2 == 0) widths.pop_back();  // the last space grew into the quiet zone
    return Modules::FromWidths(widths);
}

// The quickest speed samples its lines a pixel apart. Where modules are under two pixels and bars print thin, the
// add-on may not read on them where the symbol still does, and the symbol read without its add-on would be a wrong
// reading.
TEST(UpcEan, ReadsTheAddOnOfSmallModulesAtEverySpeed) {
    constexpr int kParts = 4;
    const Modules symbol = WithThinBars(Encode(BARCODE_UPCA, "02701100695+02601"), kParts);
    const ZVImage image =
        Render(symbol, {.height = 200, .pitch = 1.6f / kParts, .degrees = 3, .blur = 0.5f, .noise = 2});
    for (int speed = 0; speed <= 3; ++speed) {
        Config config = ConfigFor({kUpcA});
        config.decodingSpeed = speed;
        EXPECT_THAT(Scan(image, config), ReadsOnly("02701100695102601")) << "speed " << speed;
    }
}

// The symbol with the runs of its start guard each widened by half a module, which no start confirms.
Modules WithWideStartGuard(const Modules& symbol) {
    constexpr int kParts = 2;
    std::vector<int> widths;
    const int row = symbol.height / 2;
    int x = 0;
    while (x < symbol.width && !symbol.At(x, row)) ++x;
    while (x < symbol.width) {
        const int begin = x;
        while (x < symbol.width && symbol.At(x, row) == symbol.At(begin, row)) ++x;
        widths.push_back((x - begin) * kParts + (widths.size() < 3 ? 1 : 0));
    }
    if (widths.size() % 2 == 0) widths.pop_back();
    return Modules::FromWidths(widths);
}

// A symbol that begins and ends with the same guard reads from its end too, where its start is spoilt. Its corners are
// those of the symbol read from its start.
TEST(UpcEan, ReadsASymbolFromItsEndWhereItsStartDoesNot) {
    const struct {
        int symbology;
        DecoderType type;
        std::string data;
        std::string text;
    } cases[] = {{BARCODE_EANX, kEan13, "978020137962", "9780201379624"},
                 {BARCODE_UPCA, kUpcA, "02701100695", "027011006951"},
                 {BARCODE_EANX, kEan8, "9638507", "96385074"},
                 {BARCODE_UPCE, kUpcE, "0123456", "01234565"}};
    for (const auto& [symbology, type, data, text] : cases) {
        const Modules symbol = WithWideStartGuard(Encode(symbology, data));
        for (const float degrees : {0.f, 180.f}) {
            const ZVImage image = Render(symbol, {.height = 100, .pitch = 1, .degrees = degrees, .blur = 0.5f});
            for (int speed = 0; speed <= 2; ++speed) {
                Config config = ConfigFor({type});
                config.decodingSpeed = speed;
                const std::vector<BaseResult> results = Scan(image, config);
                EXPECT_THAT(results, ReadsOnly(text)) << data << " turned " << degrees << " speed " << speed;
                if (results.size() != 1) continue;
                // Upright, the first corner is the top left one, as the start and the tops of the bars are there.
                const ZVQuad& corners = results[0].location;
                const ZVPoint start = degrees == 0 ? corners[0] : corners[2];
                EXPECT_LT(start.x, corners.Centre().x) << data << " turned " << degrees;
                EXPECT_LT(start.y, corners.Centre().y) << data << " turned " << degrees;
                // They enclose the whole symbol, guards and all: UPC-E's end guard is twice as wide as its start.
                EXPECT_GE(Length(corners[1] - corners[0]), static_cast<float>(symbol.width - 2)) << data;
            }
        }
    }
}

// Read from its end, a symbol has its add-on behind where the reading began: it must then not read at all.
TEST(UpcEan, ReadsNothingFromTheEndOfASymbolWithAnAddOn) {
    const struct {
        int symbology;
        DecoderType type;
        std::string data;
    } cases[] = {{BARCODE_EANX, kEan13, "978020137962+12"},
                 {BARCODE_EANX, kEan13, "978020137962+51000"},
                 {BARCODE_UPCE, kUpcE, "0123456+12"},
                 {BARCODE_UPCE, kUpcE, "0123456+51000"}};
    for (const auto& [symbology, type, data] : cases) {
        const ZVImage image =
            Render(WithWideStartGuard(Encode(symbology, data)), {.height = 100, .pitch = 1, .blur = 0.5f});
        for (int speed = 0; speed <= 2; ++speed) {
            Config config = ConfigFor({type});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(image, config), IsEmpty()) << data << " speed " << speed;
        }
    }
}

// The lowest speed samples a pixel apart, which modules under two pixels wide defeat. Where it sees a start there and
// reads nothing, it reads the region again as the next speed would, and so reads what that speed reads.
TEST(LinearSymbologies, ReadSmallModulesAtTheLowestSpeed) {
    const struct {
        float pitch;
        float blur;
        float degrees;
    } cases[] = {{1.4f, 0.8f, 3}, {1.6f, 1.1f, 0}, {1.8f, 0.5f, 0}, {1.4f, 0.5f, 20}};
    for (const auto& [pitch, blur, degrees] : cases) {
        const ZVImage image =
            Render(BARCODE_EANX, "978020137962", {.pitch = pitch, .degrees = degrees, .blur = blur, .noise = 2});
        for (const int speed : {0, 1}) {
            Config config = ConfigFor({kEan13});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(image, config), ReadsOnly("9780201379624")) << "pitch " << pitch << " speed " << speed;
        }
    }
}

// Close up, ten modules of quiet zone, which the standards of these symbologies ask for, are many pixels; a symbol
// printed with no more reads at every speed.
TEST(LinearSymbologies, ReadWithTheQuietZoneOfTheirStandard) {
    constexpr int kQuietZone = 10;  // modules
    const struct {
        int symbology;
        DecoderType type;
        std::string data;
    } cases[] = {{BARCODE_C25STANDARD, kMatrix25, "12345678"}, {BARCODE_C25INTER, kInterleaved25, "12345678"},
                 {BARCODE_CODE128, kCode128, "Zentrova"},      {BARCODE_CODE39, kCode39, "ZENTROVA"},
                 {BARCODE_CODE93, kCode93, "Zentrova"},        {BARCODE_CODABAR, kCodabar, "A12345678B"}};
    for (const auto& [symbology, type, data] : cases) {
        const Modules modules = Encode(symbology, data);
        for (const float pitch : {2.f, 4.f, 8.f})
            for (int speed = 0; speed <= 3; ++speed) {
                Config config = ConfigFor({type});
                config.decodingSpeed = speed;
                const RenderOptions options{.pitch = pitch,
                                            .frameWidth = Round((modules.width + 2 * kQuietZone) * pitch),
                                            .frameHeight = Round(60 * pitch)};
                EXPECT_THAT(Scan(Render(symbology, data, options), config), ReadsOnly(data))
                    << TypeName(type) << " at " << pitch << " pixels a module, speed " << speed;
            }
    }
}

// Soft bars that one speed reads, each higher speed reads too, although its lines lie elsewhere and sample every half
// pixel: in these the higher speed's own lines see no start.
TEST(LinearSymbologies, ReadSoftBarsAtEverySpeedAboveOneThatReads) {
    const struct {
        int symbology;
        DecoderType type;
        std::string data;
        std::string text;
        int option2;
        float blur;
        int firstSpeed;
    } cases[] = {{BARCODE_CODE32, kCode32, "98765432", "987654326", 0, 3.4f / 3, 0}};
    for (const auto& [symbology, type, data, text, option2, blur, firstSpeed] : cases)
        for (int speed = firstSpeed; speed <= 3; ++speed) {
            Config config = ConfigFor({type});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(Render(symbology, data, {.option2 = option2, .pitch = 2, .blur = blur}), config),
                        ReadsOnly(text))
                << TypeName(type) << " at speed " << speed;
        }
}

// DataLogic 2 of 5 starts with three narrow elements and stops with a wide bar and two narrow ones: read backwards,
// the stop would pass for a start, and the digits for others, where fine print blurs the wide bar. The start is
// told by its width against the character after it.
TEST(LinearSymbologies, ReadDatalogicOnlyForwards) {
    for (const std::string data : {"12345678", "0123456789012345"})
        for (const float degrees : {0.f, 90.f, 180.f, 270.f}) {
            for (int speed = 0; speed <= 3; ++speed) {
                Config config = ConfigFor({kDatalogic25});
                config.decodingSpeed = speed;
                EXPECT_THAT(Scan(Render(BARCODE_C25LOGIC, data, {.pitch = 1.5f, .degrees = degrees}), config),
                            testing::AnyOf(IsEmpty(), ReadsOnly(data)))
                    << data << " at " << degrees << ", speed " << speed;
            }
            EXPECT_THAT(Scan(Render(BARCODE_C25LOGIC, data, {.pitch = 3, .degrees = degrees}), {kDatalogic25}),
                        ReadsOnly(data));
        }
}

// A symbol of more characters than most is followed to its end at every speed.
TEST(LinearSymbologies, ReadLongSymbolsAtEverySpeed) {
    const struct {
        int symbology;
        DecoderType type;
        std::string data;
    } cases[] = {
        {BARCODE_CODE128, kCode128, "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFG"},
        {BARCODE_CODE93, kCode93, "The quick brown fox jumps over the lazy dog"},
    };
    for (const auto& [symbology, type, data] : cases)
        for (int speed = 0; speed <= 3; ++speed) {
            Config config = ConfigFor({type});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(Render(symbology, data, {.pitch = 2}), config), ReadsOnly(data))
                << TypeName(type) << " at speed " << speed;
        }
}

// Each speed from the first that reads a symbol reads it: soft bars that sampling every pixel reads and sampling every
// half pixel breaks up, and blurred narrow bars that only the lines of a lower speed read whole.
TEST(LinearSymbologies, ReadAtEveryHigherSpeedWhatALowerOneReads) {
    const struct {
        RenderOptions options;
        int lowestSpeed;
    } cases[] = {
        {{.option2 = 2, .pitch = 6, .blur = 4}, 0},
        {{.option2 = 2, .pitch = 2, .frameWidth = 480, .frameHeight = 360, .blur = 4.f / 3}, 1},
    };
    for (const auto& [options, lowestSpeed] : cases) {
        const ZVImage image = Render(BARCODE_CODE11, "123-45", options);
        for (int speed = lowestSpeed; speed <= 3; ++speed) {
            Config config = ConfigFor({kCode11});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(image, config), ReadsOnly("123-45")) << "pitch " << options.pitch << " at speed " << speed;
        }
    }
}

}  // namespace
}  // namespace NSZentrova
