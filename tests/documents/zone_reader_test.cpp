#include "documents/mrz/zone_reader.h"

#include <vector>

#include "documents/mrz/character_filters.h"
#include "documents/mrz/zone_fit.h"
#include "documents/pictures.h"
#include "imaging/kernels/kernels.h"
#include "parsers/mrz/mrz.h"

namespace NSZentrova {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

BaseResult ReadTwoLines(const ZVImage& frame, const ZVQuad& zone, const Config& config = {}) {
    return MRZInterface::DecodeMRZFromImage(config, frame, zone, ZVOCRSpeed::kAccurate, 2);
}

// Prints the pixels of `from` over those of the same size at `to`, as a character printed over another.
void PrintOver(ZVImage& page, ZVRectInt from, ZVPointInt to) {
    for (int y = 0; y < from.height; ++y)
        std::copy_n(&page.At(from.x, from.y + y), from.width, &page.At(to.x, to.y + y));
}

TEST(ZoneReader, DemandsTheCompositeCheckDigitOnlyWhenToldTo) {
    ZVImage page = LoadPicture(kPassport.picture);
    // The zone ends in "02"; print the 0 over the 2.
    constexpr ZVRectInt kZero{719, 500, 16, 28};
    PrintOver(page, kZero, {kZero.x + kZero.width, kZero.y});
    Config config;
    EXPECT_THAT(AsText(ReadTwoLines(page, kPassport.zone.Corners(), config).binaryData), testing::EndsWith("<00\n"));
    config[DecoderType::kIDDocument].masterChecksum = 1;
    EXPECT_EQ(ReadTwoLines(page, kPassport.zone.Corners(), config).textualData, "");
}

TEST(ZoneReader, ReadsNoZoneWhoseCompositeCheckFailsWhereOptionalDataIsInDoubt) {
    ZVImage page = LoadPicture(kCard.picture);
    const auto read = [&page] {
        return MRZInterface::DecodeMRZFromImage({}, page, kCard.zone.Corners(), ZVOCRSpeed::kAccurate, 3);
    };
    ASSERT_THAT(AsText(read().binaryData), testing::HasSubstr("6I3IIB816003\n"));
    // The second line ends in "03"; print the 0 over the composite check digit 3. Its optional data "6I3IIB81600"
    // could then hold the misread character, and only that check digit covers it.
    constexpr ZVRectInt kZero{711, 362, 24, 40};
    constexpr int kPitch = 25;
    PrintOver(page, kZero, {kZero.x + kPitch, kZero.y});
    EXPECT_EQ(read().textualData, "");
}

// Each case prints characters of the passport's zone over others, making a zone that the parser would take but that
// no passport holds; no check digit covers the fields changed, or the check passes only through a misreading.
TEST(ZoneReader, ReadsNoZoneThatNoPassportHolds) {
    struct Print {
        ZVRectInt from;
        ZVPointInt to;
    };
    struct Case {
        const char* what;
        std::vector<Print> prints;
    };
    const Case cases[] = {
        // The first line's "E" over the sex, "F"; the parser takes any letter there.
        {"a sex that is none of the four it may be", {{{389, 472, 16, 20}, {375, 503}}}},
        // The nationality's "J" over its "N", two pitches on.
        {"a nationality that is no code", {{{219, 500, 16, 28}, {251, 500}}}},
        // The second line's last "0" over the "3" of the document number "8171361" and its first "8" over the check
        // digit "5": "8171061" would need a 6, and passes the 8 only as "8171O61".
        {"a document number that passes only with a 0 taken for an O",
         {{{719, 500, 16, 28}, {125, 500}}, {{62, 500, 16, 28}, {203, 500}}}},
        // The filler after "VYJXIVJTCGB<" over the "P" that begins the given names: "B<<<RAEPCZFYI".
        {"names that hold more fillers than they part", {{{327, 472, 15, 20}, {342, 472}}}},
    };
    for (const auto& [what, prints] : cases) {
        ZVImage page = LoadPicture(kPassport.picture);
        for (const auto& [from, to] : prints) PrintOver(page, from, to);
        EXPECT_EQ(ReadTwoLines(page, kPassport.zone.Corners()).textualData, "") << what;
    }
}

TEST(ZoneReader, ReadsAZoneThatGlarePalesInPart) {
    ZVImage page = LoadPicture(kPassport.picture);
    // A spot of light over the middle of the zone, brightest at its centre, that leaves the ink there a pale grey.
    constexpr ZVPoint kCentre{400, 498};
    constexpr float kRadius = 90;
    constexpr float kStrongest = 0.85f;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const float light = kStrongest * std::max(0.f, 1 - Length(ToPoint({x, y}) - kCentre) / kRadius);
            page.At(x, y) = static_cast<uint8_t>(page.At(x, y) + (255 - page.At(x, y)) * std::sqrt(light));
        }
    }
    EXPECT_EQ(AsText(ReadTwoLines(page, kPassport.zone.Corners()).binaryData), kPassport.zoneText);
}

// The page at half its size, each pixel the mean of a square of two by two, and softened twice over three by three.
ZVImage SmallAndSoft(const ZVImage& page) {
    ZVImage small;
    ZVImageProcessing_SW_SIMD::ScaleDown2x(page, small);
    for (int pass = 0; pass < 2; ++pass) {
        const ZVImage sharp = small.Clone();
        for (int y = 1; y + 1 < small.height; ++y) {
            for (int x = 1; x + 1 < small.width; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += sharp.At(x + dx, y + dy);
                small.At(x, y) = static_cast<uint8_t>(sum / 9);
            }
        }
    }
    return small;
}

// The shape classifier misreads such print, and the line network reads it at the lowest speed too.
TEST(ZoneReader, ReadsSmallSoftPrintAtEverySpeed) {
    const ZVImage page = SmallAndSoft(LoadPicture(kPassport.picture));
    const ZVRect& zone = kPassport.zone;
    const ZVQuad corners = ZVRect{zone.x / 2, zone.y / 2, zone.width / 2, zone.height / 2}.Corners();
    std::string text = kPassport.zoneText;
    std::erase(text, '\n');
    for (const ZVOCRSpeed speed : {ZVOCRSpeed::kFast, ZVOCRSpeed::kAccurate})
        EXPECT_EQ(MRZInterface::DecodeMRZFromImage({}, page, corners, speed, 2).extra["raw"], text)
            << static_cast<int>(speed);
}

TEST(ZoneReader, DoubtsADocumentNumberWhoseCheckDigitPassesItWithLettersReadAsDigits) {
    struct Case {
        std::string_view number;
        std::string_view checkDigit;
        std::vector<std::string_view> readings;
        bool inDoubt;
    };
    const Case kCases[] = {
        {"L898902C<", "3", {}, false},
        {"LB9B902C<", "3", {}, true},   // both B at weights 3 and 7: "L898902C<" passes too
        {"LB98902C<", "2", {}, false},  // one B: its 8 would fail
        {"O173780O2", "2", {}, true},
        {"O17378002", "0", {}, false},
        {"O173780O2", "3", {}, false},  // the check digit fails it: the parser refuses such a zone
        {"OB3", "4", {}, false},        // read as 0 and 8 at weights 7 and 3, the sum moves by 177
        // A B or a D is in doubt only where a reading took it for its digit, an O whatever the readings.
        {"BD0002028", "2", {}, true},
        {"BD0002028", "2", {"BD0002028", "BD0002028"}, false},
        {"BD0002028", "2", {"BD0002028", "B00002028"}, false},  // the B alone as 8 would fail
        {"BD0002028", "2", {"8D0002028", "B00002028"}, true},
        {"BD0002028", "2", {"800002028"}, true},
        {"BD0002028", "2", {"BDO002028"}, false},  // the digits' own O is no letter of the number
        {"O173780O2", "2", {"O173780O2"}, true},
        {"LB9B902C<", "3", {"LB9B902C<"}, false},
    };
    for (const auto& [number, checkDigit, readings, inDoubt] : kCases)
        EXPECT_EQ(IsDocumentNumberInDoubt(number, checkDigit, readings), inDoubt) << number;
}

TEST(ZoneReader, TellsADocumentNumberAsReadFromOneWithAZeroTakenForTheLetterO) {
    struct Case {
        std::string_view text;
        std::string_view number;
        bool asRead;
    };
    for (const auto& [text, number, asRead] : {
             Case{"P<UTOL898902C36UTO7408122F", "L898902C3", true},
             {"P<UTOL898902C36UTO7408122F", "L8989O2C3", false},
             {"IDUTOAO1204567<5", "AO12O4567", false},  // an O as read before the one that was a 0
             {"IDUTOAO12O4567<5", "AO12O4567", true},
             {"IDBELB1234567<8901<<<", "B12345678901", true},  // joined from two parts
         })
        EXPECT_EQ(IsDocumentNumberAsRead(text, number), asRead) << number;
}

TEST(ZoneReader, TakesNoReadingForAConfirmationThatAgreesOnlyThroughTheParsersGuess) {
    // The number "L8989O2C3" passes its check digit 0; read "L898902C3", it passes only with its 0 taken for the O.
    constexpr std::string_view kTop = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n";
    const std::string withO = std::string(kTop) + "L8989O2C30UTO7408122F1204159ZE184226B<<<<<10\n";
    const std::string withZero = std::string(kTop) + "L898902C30UTO7408122F1204159ZE184226B<<<<<10\n";
    const std::string otherName =
        std::string(kTop).replace(6, 1, "F") + "L8989O2C30UTO7408122F1204159ZE184226B<<<<<10\n";
    const auto fieldsOf = [](std::string_view text) {
        const auto parsed = ZVparseMRZ(text, false);
        EXPECT_TRUE(parsed.success) << text;
        return parsed.normalResult;
    };
    const std::string fields = fieldsOf(withO);
    ASSERT_EQ(fieldsOf(withZero), fields);  // the parser's guess
    EXPECT_TRUE(ConfirmsFields(withO, fields, fields));
    EXPECT_FALSE(ConfirmsFields(withZero, fieldsOf(withZero), fields));
    EXPECT_FALSE(ConfirmsFields(otherName, fieldsOf(otherName), fields));
}

TEST(ZoneReader, PrefersTheReadingOfTwoWithTheSameFieldsThatIsTheZoneAsPrinted) {
    constexpr std::string_view kFields = "document_number: 28OD5P425\ndocument_number_check_digit: 2\n";
    struct Case {
        std::string_view text;
        std::string_view other;
        bool prefersOther;
    };
    for (const auto& [text, other, prefersOther] : {
             Case{"ACITA28OD5P4252<<<1503254M13O5067", "ACITA28OD5P4252<<<1503254M1305067", true},  // a date's 0
             {"ACITA28OD5P4252<<<1503254M1305067", "ACITA280D5P4252<<<1503254M1305067", false},     // the number's O
             {"ACITA28OD5P4252<<<1503254M1305067", "ACITA28OD5P4252<<<1503254M1305067", false},
         })
        EXPECT_EQ(PrefersOtherReading(text, other, kFields), prefersOther) << other;
}

TEST(ZoneReader, TakesAnotherReadingOfAFieldWithoutACheckDigitForAContradictionOnlyWhereAZoneCouldHoldIt) {
    const std::string top = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::string bottom = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    const std::string visaTop = "V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::string visaBottom = "L8988901C4UTO4009078F9612109ZE184226B<<<<<<<";
    const auto with = [](std::string line, std::size_t position, std::string_view characters) {
        return line.replace(position, characters.size(), characters);
    };
    struct Case {
        const char* what;
        std::string topRead, bottomRead;
        bool visa, contradicts;
    };
    const Case cases[] = {
        {"the same", top, bottom, false, false},
        {"a name's letter", with(top, 6, "F"), bottom, false, true},
        {"a name's letter as the digit the parser reads as it", with(top, 9, "55"), bottom, false, false},
        {"a filler in a name", with(top, 16, "<"), bottom, false, true},
        {"the nationality as another state's", top, with(bottom, 10, "D<<"), false, true},
        {"the nationality as no state's", top, with(bottom, 10, "UTQ"), false, false},
        {"the sex as none a zone gives", top, with(bottom, 20, "H"), false, false},
        {"the sex as another", top, with(bottom, 20, "M"), false, true},
        {"the document number, which its check digit covers", top, with(bottom, 2, "6"), false, false},
        {"a line of another length", top + "<", bottom, false, false},
        {"a visa's", visaTop, visaBottom, true, false},
        {"a visa's optional data", visaTop, with(visaBottom, 36, "8"), true, true},
    };
    for (const Case& each : cases) {
        const std::string text = each.visa ? visaTop + '\n' + visaBottom + '\n' : top + '\n' + bottom + '\n';
        const std::vector<std::string> topReadings{each.topRead};
        const std::vector<std::string> bottomReadings{each.bottomRead};
        const std::vector<std::span<const std::string>> others{topReadings, bottomReadings};
        EXPECT_EQ(IsContradictedBy(text, others, false), each.contradicts) << each.what;
    }
}

TEST(ZoneReader, ReadsNothingFromBoxesWithoutAZone) {
    const ZVImage page = LoadPicture(kPassport.picture);
    for (const ZVRect& box : {ZVRect{}, ZVRect{60, 474, 690, 0}, ZVRect{60, 474, 1e6f, 2}, ZVRect{-900, -900, 690, 48},
                              ZVRect{60, 474, 690, 20}, ZVRect{320, 150, 400, 90}, kPassport.face})
        EXPECT_EQ(ReadTwoLines(page, FitZoneToText(page, box.Corners(), 2)).textualData, "");
}

TEST(ZoneFit, FindsTheTextFromABoxThatIsOffAndAskew) {
    const Photo photo(kCard, {.degrees = 10, .tilt = 0.1f});
    const ZVQuad truth = photo.Locate(kCard.zone);
    const ZVQuad rough{truth[0] + ZVPoint{0, 25}, truth[1] + ZVPoint{0, -20}, truth[2] + ZVPoint{0, 5},
                       truth[3] + ZVPoint{0, 15}};
    EXPECT_THAT(FitZoneToText(photo.frame, rough, 3), IsNear(truth, 9));
}

// The detector's box may stop a third of the zone's length short of either end; the text shows about where the zone
// ends, and the strip's margin holds the rest.
TEST(ZoneFit, ReachesAlongTheTextBeyondABoxThatStopsShort) {
    struct Case {
        const Specimen* specimen;
        int lines;
        float start, end;  // of the box, as shares of the zone's length
    };
    for (const Case& each : {Case{&kPassport, 2, 0.35f, 1}, Case{&kPassport, 2, 0, 0.65f}, Case{&kCard, 3, 0.3f, 1}}) {
        SCOPED_TRACE(each.specimen->picture + " from " + std::to_string(each.start) + " to " +
                     std::to_string(each.end));
        const Photo photo(*each.specimen, {.degrees = 8, .tilt = 0.05f});
        const ZVQuad truth = photo.Locate(each.specimen->zone);
        const auto at = [&truth](float share, bool top) {
            const ZVPoint& start = top ? truth[0] : truth[3];
            const ZVPoint& end = top ? truth[1] : truth[2];
            return start + share * (end - start);
        };
        const ZVQuad box{at(each.start, true), at(each.end, true), at(each.end, false), at(each.start, false)};
        const std::vector<ZVQuad> fits = FitZoneToTextAlong(photo.frame, box, each.lines);
        ASSERT_EQ(fits.size(), 2u);
        const float pitch = Length(truth[1] - truth[0]) / (each.lines == 2 ? 44 : 30);
        EXPECT_THAT(fits.front(), IsNear(truth, 5 * pitch));
        EXPECT_THAT(fits.back(), IsNear(FitZoneToText(photo.frame, box, each.lines), 0.01f));
    }
    // A box that holds the whole zone is fitted as it is, and so is one off the text.
    const Photo photo(kPassport, {.degrees = 8});
    const ZVQuad whole = photo.Locate(kPassport.zone);
    EXPECT_EQ(FitZoneToTextAlong(photo.frame, whole, 2).size(), 1u);
    EXPECT_EQ(FitZoneToTextAlong(photo.frame, photo.Locate(kPassport.face), 2).size(), 1u);
}

TEST(ZoneFit, KeepsTheEdgesParallelWhereSecurityPrintBesideOneEndDrawsOneAway) {
    ZVImage page = LoadPicture(kPassport.picture);
    // Dark diagonal strokes over the paper above the zone's first half, in a band that widens towards the zone's
    // start, as a guilloche may run there.
    const int left = Truncate(kPassport.zone.x);
    const int top = Truncate(kPassport.zone.y);
    const int half = Truncate(kPassport.zone.width / 2);
    for (int x = left; x < left + half; ++x)
        for (int y = top - 3 - 40 * (left + half - x) / half; y < top - 3; ++y)
            if ((x + y) % 7 < 2) page.At(x, y) = 40;
    EXPECT_EQ(AsText(ReadTwoLines(page, FitZoneToText(page, kPassport.zone.Corners(), 2)).binaryData),
              kPassport.zoneText);
}

TEST(ZoneReader, CombinesTheCandidatesThatAreLongEnough) {
    const std::string a(20, 'A'), b(20, 'B'), c(20, 'C'), tooShort(19, 'S');
    EXPECT_THAT(ZVCombineLines({{{a, tooShort, b}, {}, {c}}}), ElementsAre(a + '\n' + c + '\n', b + '\n' + c + '\n'));
    EXPECT_THAT(ZVCombineLines({{{a}, {tooShort}, {c}}}), IsEmpty());
}

TEST(ZoneReader, TakesABoxForAZoneRefusedBeforeOnlyWhereEveryCheckedCharacterReadsAlike) {
    // The Spanish specimen card, printed with a wrong document number check digit, as a first box read it.
    const std::string refused =
        "IDESPAAA1000014<00000023T<<<<<\n7212018F1101236ESP<<<<<<<<<<<8\nESPAROLA<ESPAROLA<CARMEN<<<<<<\n";
    RefusedZones zones;
    zones.Add({refused});
    const auto with = [&refused](std::size_t position, std::string_view by) {
        return std::string(refused).replace(position, by.size(), by);
    };
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        bool held;
    };
    const std::vector<Case> cases = {
        {"the same", {refused}, true},
        {"a name read otherwise", {with(80, "CARMEH")}, true},
        {"a sex read otherwise", {with(38, "M")}, true},
        {"every text, one of them otherwise where unchecked", {refused, with(80, "CARMEH")}, true},
        {"a date's 0 and a check digit's 8 read as the letters they look like", {with(35, "O1B")}, true},
        {"nothing read", {}, false},
        {"a document number's 0 read as O, where letters may stand", {with(5, "AAA100O01")}, false},
        {"its check digit read otherwise", {with(14, "5")}, false},
        {"a date read otherwise", {with(31, "721207")}, false},
        {"a line read shorter", {refused.substr(0, 62) + "ESPAROLA<ESPAROLA<CARMEN<<<<<\n"}, false},
        {"two lines of three", {refused.substr(0, 62)}, false},
        {"one text of two otherwise where checked", {refused, with(14, "5")}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(zones.Hold(c.texts), c.held) << c.what;
    EXPECT_FALSE(RefusedZones().Hold(std::vector{refused})) << "none refused";
}

TEST(CharacterFilters, DropDoublesAndStrays) {
    const auto filtered = [](ZVTessCharacter extra) {
        std::vector<ZVTessCharacter> line{extra};
        for (int i = 0; i < 12; ++i) line.push_back({static_cast<char>('a' + i), {20 + 20 * i, 10, 16, 20}, 96});
        ZVRemoveOverlappingCharacters(line);
        ZVRemoveOutOfLineCharacters(line);
        return std::string{line[0].character, line[1].character};
    };
    EXPECT_EQ(filtered({'X', {8, 10, 16, 20}, 80}), "ab");
    EXPECT_EQ(filtered({'X', {8, 10, 16, 20}, 97}), "Xa");  // both are very certain
    EXPECT_EQ(filtered({'X', {6, 10, 16, 20}, 80}), "Xa");  // they barely touch
    EXPECT_EQ(filtered({'X', {0, 2, 16, 20}, 80}), "ab");
    EXPECT_EQ(filtered({'X', {0, 2, 16, 20}, 90}), "Xa");
}

TEST(CharacterFilters, DropNoCharacterForOneAlreadyDropped) {
    // The wide third box shares columns with both others, which do not share any; the first, surer, drops it.
    std::vector<ZVTessCharacter> line{
        {'A', {0, 10, 10, 20}, 90}, {'B', {8, 10, 10, 20}, 80}, {'X', {7, 10, 12, 20}, 85}};
    ZVRemoveOverlappingCharacters(line);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(std::string({line[0].character, line[1].character}), "AB");
}

TEST(CharacterFilters, DropMarksBeyondALineOfAZonesLength) {
    // A card's line of 30 sure characters with unsure marks read before or after it, or an unsure character of its own.
    const auto kept = [](int before, int after, std::size_t lines, float firstConfidence) {
        std::vector<ZVTessCharacter> line(before, {'M', {}, 80});
        for (int i = 0; i < 30; ++i) line.push_back({static_cast<char>('A' + i % 26), {}, 99});
        line[before].confidence = firstConfidence;
        line.insert(line.end(), after, {'M', {}, 80});
        ZVRemoveMarksBeyondLine(line, lines);
        std::string text;
        for (const ZVTessCharacter& each : line) text += each.character;
        return text;
    };
    const std::string line = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
    EXPECT_EQ(kept(1, 0, 3, 99), line);
    EXPECT_EQ(kept(0, 2, 3, 99), line);
    EXPECT_EQ(kept(1, 1, 3, 99), line);
    EXPECT_EQ(kept(0, 1, 3, 90), 'A' + line.substr(1) + 'M');  // the mark may lie at either end
    EXPECT_EQ(kept(2, 1, 3, 99), "MM" + line + 'M');           // three are more than marks
    EXPECT_EQ(kept(1, 0, 2, 99), 'M' + line);                  // no zone of two lines has lines of 30
}

TEST(CharacterFilters, FindDoubtOnlyWhereNoCheckDigitCovers) {
    struct Case {
        std::size_t lines, line, position;
        bool inDoubt;
    };
    // An unsure character in each field of a card's zone and of a passport's, and beside those fields. The end of a
    // second line of two from position 28 is a visa's optional data, which no check digit covers, or a passport's,
    // which the last covers; a line read alone cannot tell them apart.
    constexpr Case kCases[] = {
        {3, 0, 4, true},   {3, 0, 5, false}, {3, 1, 7, true},  {3, 1, 8, false},  {3, 1, 15, true}, {3, 1, 18, false},
        {3, 1, 20, false}, {3, 2, 20, true}, {3, 2, 29, true}, {2, 0, 30, true},  {2, 0, 43, true}, {2, 1, 5, false},
        {2, 1, 9, false},  {2, 1, 11, true}, {2, 1, 12, true}, {2, 1, 13, false}, {2, 1, 20, true}, {2, 1, 21, false},
        {2, 1, 27, false}, {2, 1, 28, true}, {2, 1, 30, true},
    };
    for (const Case& each : kCases) {
        std::vector<ZVTessCharacter> line(44, {'A', {}, 99});
        EXPECT_FALSE(ZVHasUncheckedDoubt(line, each.line, each.lines));
        line[each.position].confidence = 90;
        EXPECT_EQ(ZVHasUncheckedDoubt(line, each.line, each.lines), each.inDoubt)
            << each.lines << " lines, line " << each.line << ", position " << each.position;
    }
}

TEST(CharacterFilters, TellDoubtBetweenOAndZeroFromOtherDoubt) {
    struct Case {
        char character, runnerUp;
        std::size_t line, position;  // of a zone of two lines
        bool inDoubt, beyondRound;
    };
    // A state's code, at positions 2 to 4 of the first line and 10 to 12 of the second, reads a 0 as O, and is taken
    // only where it names a state, so a doubt only between the two makes no difference there; in the names, from
    // position 5, it may, and a visa's optional data, from position 28 of the second line, may hold either.
    constexpr Case kCases[] = {
        {'O', 0, 0, 4, true, false},     {'0', 0, 0, 4, true, false},   {'0', 'O', 0, 4, false, false},
        {'O', '0', 1, 12, false, false}, {'O', 'Q', 0, 4, true, false}, {'0', 'O', 0, 10, true, false},
        {'O', '0', 1, 30, true, false},  {'Q', 'O', 0, 4, true, true},  {'D', '0', 0, 4, true, true},
    };
    for (const Case& each : kCases) {
        std::vector<ZVTessCharacter> line(44, {'A', {}, 99});
        line[each.position] = {each.character, {}, 90, each.runnerUp, 80};
        EXPECT_EQ(ZVHasUncheckedDoubt(line, each.line, 2), each.inDoubt) << each.character << " " << each.runnerUp;
        EXPECT_EQ(ZVHasUncheckedDoubtBeyondRound(line, each.line, 2), each.beyondRound) << each.character;
    }
}

TEST(CharacterFilters, FindCloseLookAlikesOnlyAmongLettersWithoutACheckDigit) {
    // A passport's second line: the document number, its check digit, the nationality, the birth date and the sex.
    const std::string read = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    const auto lookAlike = [&read](std::size_t position, char runnerUp, float confidence) {
        std::vector<ZVTessCharacter> line;
        for (const char each : read) line.push_back({each, {}, 98});
        line[position].runnerUp = runnerUp;
        line[position].runnerUpConfidence = confidence;
        return ZVCloseLookAlikes(line, 1, 2)[position];
    };
    EXPECT_EQ(lookAlike(11, 'D', 75), 'D');  // the nationality's T nearly read as another letter
    EXPECT_EQ(lookAlike(11, 'D', 60), ' ');  // not close
    EXPECT_EQ(lookAlike(11, '<', 75), '<');  // a filler parts a name or ends a code
    EXPECT_EQ(lookAlike(11, '1', 80), ' ');  // the nationality holds no digit
    EXPECT_EQ(lookAlike(12, '0', 80), ' ');  // nor is O nearly read as 0 another letter there
    EXPECT_EQ(lookAlike(12, 'Q', 80), 'Q');
    EXPECT_EQ(lookAlike(2, 'S', 90), ' ');   // the document number's check digit tells
    EXPECT_EQ(lookAlike(20, 'E', 80), 'E');  // the sex
}

TEST(CharacterFilters, DoubtALetterThatTheLineNetworkNearlyReadAsAnotherWhereTheShapesReadOtherwise) {
    // A surname's Y read T in every reading, its runner-up the Y.
    const auto with = [](std::string text, char character) {
        text.resize(44, text.front() == ' ' ? ' ' : '<');
        text[5] = character;
        return text;
    };
    const std::string line = with("P<UTO?AMA<<ANNA", 'T');
    const std::string close = with(" ", 'Y');
    const std::string far = with(" ", ' ');
    const std::string shapeY = with("P<UTO?AMA<<ANNA", 'Y');
    struct Case {
        const char* what;
        std::vector<std::string> lookAlikes, shapes;
        bool inDoubt;
    };
    const Case cases[] = {
        {"close twice, read otherwise by the shapes", {close, close, far}, {shapeY}, true},
        {"close once", {close, far, far}, {shapeY}, false},
        {"close in fewer than half", {close, close, far, far, far}, {shapeY}, false},
        {"close in readings of another length", {close + ' ', close + ' ', far}, {shapeY}, false},
        {"read alike by the shapes", {close, close}, {line}, false},
        {"read by the shapes at another length", {close, close}, {shapeY + '<'}, false},
        {"not read by the shapes", {close, close}, {}, false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(ZVHasLookAlikeInDoubt(line, each.lookAlikes, each.shapes), each.inDoubt) << each.what;
    // A 5 read by the shapes is the S that the parser takes it for.
    EXPECT_FALSE(ZVHasLookAlikeInDoubt(with("P<UTO?AMA<<ANNA", 'S'), std::vector{close, close},
                                       std::vector{with("P<UTO?AMA<<ANNA", '5')}));
}

TEST(CharacterFilters, FindReadingsThatDifferOnlyWhereNoCheckDigitCovers) {
    // A passport's second line: the document number and its check digit, then the nationality.
    const std::string line = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    const auto differs = [&line](std::size_t position, char other) {
        std::string read = line;
        read[position] = other;
        return ZVDifferUnchecked(line, read, 1, 2);
    };
    EXPECT_FALSE(differs(2, '6'));  // the document number has a check digit
    EXPECT_TRUE(differs(11, '0'));  // the nationality has none
    EXPECT_FALSE(ZVDifferUnchecked(line, line, 1, 2));
    EXPECT_FALSE(ZVDifferUnchecked(line, line.substr(1), 1, 2));  // a reading of another length is another alignment
    EXPECT_TRUE(ZVDifferUnchecked("P<UTOERIKSSON", "P<UTOFRIKSSON", 0, 2));
    EXPECT_FALSE(
        ZVDifferUnchecked("P<UTOERIKSSON", "P<UT0ERIK55ON", 0, 2));  // the parser reads those digits as letters
}

}  // namespace
}  // namespace NSZentrova
