#include "documents/free_text.h"

#include <future>
#include <numbers>

#include "documents/pictures.h"
#include "model/options.h"
#include "support/scan.h"

namespace NSZentrova {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::string_view kVin = "JH4KA7561PC008269";

// A line from a recognizer that gives every character the box of the whole line.
platform::TextObservation LineOf(const std::string& text) {
    const ZVRect box{0, 0, 200, 10};
    platform::TextObservation line{text, box.Corners()};
    for (std::size_t offset = 0; offset < text.size(); ++offset) line.characters.push_back({offset, box});
    return line;
}

TEST(FreeText, ReadsEveryLineOrOnlyTheVin) {
    const ScopedOption allowed(options::enableOCRFunctionality, 1);
    const ZVImage label = LoadPicture("label.png");
    Config config = ConfigFor({DecoderType::kOCRText});
    EXPECT_THAT(Scan(label, config), ElementsAre(HasText("Made in Ohio"), HasText("VIN: " + std::string(kVin))));

    config.enableVINRestrictions = true;
    config.SetRegionOfInterest(2, 50, 98, 50);
    const auto results = Scan(label, config);
    ASSERT_THAT(results, ReadsOnly(BarcodeType::kOCRText, kVin));
    EXPECT_THAT(results[0].location, IsNear(ZVRect{119, 156, 363, 24}.Corners(), 8));

    config.SetRegionOfInterest(0, 0, 100, 50);
    EXPECT_THAT(Scan(label, config), IsEmpty());
}

// The picture turned clockwise about its centre, on paper of its corner's grey, and where that takes its points.
std::pair<ZVImage, TransformationMatrix> Turned(const ZVImage& picture, float degrees) {
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    const ZVPoint centre{picture.width / 2.f, picture.height / 2.f};
    const auto turn = [&](ZVPoint p) {
        const ZVPoint d = p - centre;
        return centre + ZVPoint{d.x * std::cos(radians) - d.y * std::sin(radians),
                                d.x * std::sin(radians) + d.y * std::cos(radians)};
    };
    const ZVQuad whole = ZVRect{0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height)}.Corners();
    const auto toTurned =
        quadrilateralToQuadrilateral(whole, {turn(whole[0]), turn(whole[1]), turn(whole[2]), turn(whole[3])});
    const auto fromTurned = inverseMatix(toTurned);
    ZVImage turned(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const ZVPoint source = fromTurned(ToPoint({x, y}));
            turned.At(x, y) =
                ZVIsPointInsideImage(source, picture, 0) ? Round(Bilinear(picture, source)) : picture.At(0, 0);
        }
    }
    return {std::move(turned), toTurned};
}

// Tesseract breaks a line turned by a few degrees into pieces, so the text is levelled first.
TEST(FreeText, FindsAVinOnATurnedLineWithCornersAlongIt) {
    const ScopedOption allowed(options::enableOCRFunctionality, 1);
    Config config = ConfigFor({DecoderType::kOCRText});
    config.enableVINRestrictions = true;
    for (const float degrees : {-6.f, 4.f}) {
        const auto [label, toLabel] = Turned(LoadPicture("label.png"), degrees);
        const auto results = Scan(label, config);
        ASSERT_THAT(results, ReadsOnly(BarcodeType::kOCRText, kVin)) << degrees;
        EXPECT_THAT(results[0].location, IsNear(toLabel(ZVRect{119, 156, 363, 24}.Corners()), 8)) << degrees;
    }
}

// Where the first reading holds no VIN, the second may take characters only for those of a VIN: it reads the number,
// and nothing of the words around it.
TEST(FreeText, ReadsAgainOnlyTheCharactersOfVins) {
    const auto read = [](const ZVImage& picture) {
        std::string text;
        for (const auto& line : platform::RecognizeText(picture, 0, platform::Characters::kOfVins))
            text += line.text + ' ';
        return text;
    };
    const ZVImage label = LoadPicture("label.png");
    EXPECT_THAT(read(ZVGetCroppedImage(label, {114, 140, 376, 56})), testing::HasSubstr(std::string(kVin)));
    EXPECT_THAT(read(label), testing::MatchesRegex("[0-9A-HJ-NPR-Z ]*"));
}

// Large print read the flag of a 1 as an L, and broke lines apart; it is read at the size of small print.
TEST(FreeText, ReadsVinsOfCleanLargePrint) {
    const ScopedOption allowed(options::enableOCRFunctionality, 1);
    Config config = ConfigFor({DecoderType::kOCRText});
    config.enableVINRestrictions = true;
    for (const auto& [picture, vin] : {std::pair{"vin_dejavusans_48.png", "1M8GDM9AXKP042788"},
                                       {"vin_dejavusans-bold_80.png", "1M8GDM9AXKP042788"},
                                       {"vin_dejavusans_96.png", "1HGCM82633A004352"}})
        EXPECT_THAT(Scan(LoadPicture(picture), config), ReadsOnly(BarcodeType::kOCRText, vin)) << picture;
}

// Small print read "VIN: TAZ1D9JD6V1IHCL8A": the number read again alone, among the characters of VINs, gives it whole.
// Blurred print of a number whose check digit is wrong: read again, one of its characters is changed until it
// passes, which a second reading may not do to a character that a VIN holds.
TEST(FreeText, ReadsAgainAloneAWordThatMayBeAVin) {
    const ScopedOption allowed(options::enableOCRFunctionality, 1);
    Config config = ConfigFor({DecoderType::kOCRText});
    config.enableVINRestrictions = true;
    EXPECT_THAT(Scan(LoadPicture("small_vin.png"), config), ReadsOnly(BarcodeType::kOCRText, "TAZ1D9JD6V11HCL8A"));
    EXPECT_THAT(Scan(LoadPicture("blurred_not_vin.png"), config), IsEmpty());
}

// Blurred print read "VIN: R7UFZTX90YHHS1814" and small print "VIN DGMANICV3BV11N341"; the recognizer weighed a 5 for
// the S and a 1 for the I.
TEST(FreeText, TakesTheDigitThatTheRecognizerNearlyRead) {
    const ScopedOption allowed(options::enableOCRFunctionality, 1);
    Config config = ConfigFor({DecoderType::kOCRText});
    config.enableVINRestrictions = true;
    EXPECT_THAT(Scan(LoadPicture("blurred_vin_s_for_5.png"), config),
                ReadsOnly(BarcodeType::kOCRText, "R7UFZTX90YHH51814"));
    EXPECT_THAT(Scan(LoadPicture("small_vin_i_for_1.png"), config),
                ReadsOnly(BarcodeType::kOCRText, "DGMAN1CV3BV11N341"));
}

// Small print read "VIN: SNF11S2E0Y25KW592", and a label whose check digit does not hold "VIN: SBGSRSCL4EP1G1455",
// which passes it by chance. Read alone, the first S of each is a 5 and the others are Ss.
TEST(FreeText, ReadsAloneAnSThatMayBeAFive) {
    const ScopedOption allowed(options::enableOCRFunctionality, 1);
    Config config = ConfigFor({DecoderType::kOCRText});
    config.enableVINRestrictions = true;
    EXPECT_THAT(Scan(LoadPicture("small_vin_5_read_s.png"), config),
                ReadsOnly(BarcodeType::kOCRText, "5NF11S2E0Y25KW592"));
    EXPECT_THAT(Scan(LoadPicture("tilted_wrong_check_5_read_s.png"), config), IsEmpty());
}

struct Weighed {
    std::size_t offset;
    std::vector<platform::OcrSymbol::Reading> others;
};

platform::TextObservation Weighing(const std::string& text, std::initializer_list<Weighed> weighed) {
    platform::TextObservation line = LineOf(text);
    for (const auto& [offset, others] : weighed) line.characters[offset].others = others;
    return line;
}

TEST(FreeText, ReadsTheCharactersThatTheRecognizerWeighedOnlyWhereTheyMakeASureVin) {
    const struct {
        std::string text;
        std::initializer_list<Weighed> weighed;
        std::string_view vin;
    } cases[]{
        {"VIN: JH4KA7S61PC008269", {{11, {{"5", 50}}}}, kVin},
        {"JH4KA7S61PC008269", {{6, {{"8", 60}, {"5", 45}}}}, kVin},
        {"JH4KA756LPC008269", {{8, {{"1", 40}}}}, kVin},
        {"JH4KA7561PC0@8269", {{12, {{"®", 70}, {"O", 60}}}}, kVin},
        {"JH4KA756IPC008269", {{8, {{"1", 50}}}}, kVin},
        // The 0 weighed against an O is the same to the VIN test.
        {"JH4KA7S61PC008269", {{6, {{"5", 50}}}, {11, {{"O", 60}}}}, kVin},
        // Set aside with little confidence.
        {"JH4KA7S61PC008269", {{6, {{"5", 25}}}}, ""},
        // An I may stand for a 1 or a J, but not for an L.
        {"JH4KA756IPC008269", {{8, {{"L", 50}}}}, ""},
        // A digit is not turned into the letter it may be, nor other letters into digits.
        {"J52YC5A49C6100145", {{1, {{"S", 60}}}}, ""},
        {"JH4KA7561PC00B269", {{13, {{"8", 60}}}}, ""},
        // Three changes, or another character of the VIN weighed against a different one.
        {"JH4KA7S6LPC0@8269", {{6, {{"5", 50}}}, {8, {{"1", 50}}}, {12, {{"O", 50}}}}, ""},
        {"JH4KA7S61PC008269", {{6, {{"5", 50}}}, {3, {{"X", 25}}}}, ""},
    };
    for (const auto& [text, weighed, vin] : cases) {
        const auto changed = WithSecondThoughts(Weighing(text, weighed));
        const auto result = changed ? MatchObservation(*changed, findVINInText, {640, 480}) : std::nullopt;
        EXPECT_EQ(result.value_or(BaseResult{}).textualData, vin) << text;
    }
}

// A VIN that the check digit passes although an S or an L of it was nearly read as a 5 or a 1 is likelier a misreading
// that passed by chance.
TEST(FreeText, DoubtsAVinThatHoldsALetterNearlyReadAsADigit) {
    const struct {
        platform::TextObservation line;
        bool doubted;
    } cases[]{{Weighing("1LNHM81X3AY000123", {{1, {{"1", 40}}}}), true},
              {Weighing("1LNHM81X3AY000123", {{1, {{"1", 25}}}}), false},
              {Weighing("1LNHM81X3AY000123", {{5, {{"S", 60}}}}), false},
              {Weighing("SEE 1LNHM81X3AY000123", {{0, {{"5", 60}}}}), false}};
    for (const auto& [line, doubted] : cases) EXPECT_EQ(HoldsLetterForDigit(line, findVINInText), doubted) << line.text;
}

TEST(FreeText, ReportsVinsCorrected) {
    const std::pair<std::string, std::string_view> cases[]{
        {"JH4KA7561PCOO8269", kVin},
        {"No.JH4KA7561PC0O8269.", kVin},
        // A window of a longer word is a misreading that the check digit passed by chance.
        {"JH4KA7561PC008269X", ""},
        {"XJH4KA7561PC008269", ""},
        {"IJH4KA7561PC008269", "IJH4KA7561PC008269"},
        {"JH4KA7561PC008268", ""},
        {"JH4KA7561PC00826", ""},
        // Small print in capitals or lower case, with the Q that no VIN holds for a nought; but an I may as well be
        // a J as a 1, which the check digit does not tell apart.
        {"VIN JH4KA7561PCQ08269", kVin},
        {"vin: jh4ka7561pc008269", kVin},
        {"JH4KA756IPC008269", ""},
        {"JH4KA7561PCQ08268", ""},
        // A serial number ends in three digits, so there an I, B or F is a misread 1, 8 or 4; elsewhere no letter is
        // turned back into a digit.
        {"JH4KA7563PC00821I", "JH4KA7563PC008211"},
        {"1M8GDM9AXKP0427B8", "1M8GDM9AXKP042788"},
        {"JH4KA7S61PC008269", ""}};
    for (const auto& [line, vin] : cases)
        EXPECT_EQ(MatchObservation(LineOf(line), findVINInText, {640, 480}).value_or(BaseResult{}).textualData, vin);
}

// A word read again among the characters of VINs may add, leave out or change others; only its reading of each I
// counts, and only as a 1 or a J.
TEST(FreeText, TellsWhatEachIStandsForFromAWordReadAgain) {
    const struct {
        std::string_view word;
        std::string_view again;
        std::optional<std::string> standFor;
    } cases[]{{"HIDIRHNW2TRNY5106", "11D1RHNW2TRNY5106", "11"},
              {"YVIWVJES4K4111MNG", "YV1AWVJES4K4111MNG", "1"},  // an A added after it
              {"INZILRCO5Y5Y12KGM", "1NZ1LRC5Y5Y12KGM", "11"},   // the O left out
              {"JC7K1VZS15CA71I331", "JC7K1VZS15CA71J31", "J"},  // a 3 fewer
              {"1m8gdm9axkp04278i", "1M8GDM9AXKP04278J", "J"},   // in lower case
              {"HIDIRHNW2TRNY5106", "H1DLRHNW2TRNY5106", std::nullopt},
              {"YVIWVJES4K4111MNG", "YVWVJES4K4111MNG", std::nullopt}};
    for (const auto& [word, again, standFor] : cases) EXPECT_EQ(CharactersForIs(word, again), standFor) << word;
}

TEST(FreeText, FindsTheFirstWordThatBeginsWithEna) {
    const std::pair<std::string, std::string_view> cases[]{
        {"Renamed enable_ocr enabled", "enable_ocr"}, {"ena", "ena"}, {"Renata", ""}, {"ENABLE", ""}};
    for (const auto& [line, word] : cases)
        EXPECT_EQ(MatchObservation(LineOf(line), findRegexInText, {640, 480}).value_or(BaseResult{}).textualData, word);
}

TEST(FreeText, PlacesAMatchByItsShareOfCharactersWhenTheRecognizerCannot) {
    const auto result = MatchObservation(LineOf("ééJH4KA7561PC008269."), findVINInText, {640, 480});
    ASSERT_TRUE(result);
    EXPECT_THAT(result->location, IsNear(ZVRect{20, 0, 170, 10}.Corners(), 0.01f));
}

TEST(FreeText, WithoutItsOptionThrowsOnlyAtACallerWhoWaits) {
    const ZVImage label = LoadPicture("label.png");
    const Config config = ConfigFor({DecoderType::kOCRText});
    EXPECT_THAT([&] { Scan(label, config); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("'enable_ocr_functionality'")));

    std::promise<std::vector<BaseResult>> answer;
    ASSERT_EQ(Zentrova::DecodeImageInGPUAsync(config, label.pixels, label.width, label.height, label.colorFormat,
                                              [&](auto results) { answer.set_value(std::move(results)); }),
              Zentrova::kQueued);
    EXPECT_THAT(answer.get_future().get(), IsEmpty());
}

}  // namespace
}  // namespace NSZentrova
