/*
 * Checks the reading of machine-readable zones at several levels. Most tests go through ZVparseMRZ
 * with the built-in layouts and compare its text, JSON and raw forms. Others call the issue-date
 * estimate directly, fill a result object by hand, or run the parser on a small configuration
 * assembled here. Many zones are the sample passport with a few characters overwritten, so one
 * deviation at a time decides the outcome. All the parsing uses one fixed year, on which the
 * expected centuries and estimates depend.
 */
#include "parsers/mrz/mrz.h"

#include <gmock/gmock.h>
#include <rapidjson/document.h>

#include <sstream>
#include <utility>

#include "parsers/mrz/issuing_date.h"
#include "parsers/mrz/parser.h"
#include "parsers/payloads.h"

namespace NSZentrova {
namespace {

using testing::HasSubstr;
using testing::Not;

// Changing this year moves the expected centuries: with 2025 a birth in 24 reads as 2024, but one
// in 25 reads as 1925.
constexpr int kYear = 2025;

// Leaves the composite check digit unverified unless a test asks for it, so the layout samples do
// not prove that their last digit is right.
ZVMRZParserResultFull Parse(std::string_view zone, bool masterChecksum = false) {
    return ZVparseMRZ(zone, masterChecksum, kYear);
}

// The sample passport with some characters overwritten.
std::string PassportWith(std::size_t position, std::string_view characters) {
    // Replaces as many characters as it inserts, so the zone keeps its 88 characters as long as
    // the text fits. Positions run on across both lines: 44 is the first character of the second
    // line, 64 the sex, and 87 the composite digit.
    return std::string(kSamplePassport).replace(position, characters.size(), characters);
}

TEST(MRZ, RendersAPassportInEveryForm) {
    // The leading blank, the newlines and the blank inside the second line must vanish before the
    // length is judged, since the raw result equals the unbroken sample.
    const auto result =
        Parse(" P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36 UTO7408122F1204159ZE184226B<<<<<10\n", true);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.rawResult, kSamplePassport);
    EXPECT_EQ(result.normalResult,
              "document_type: P\nfirst_name: ANNA MARIA\nlast_name: ERIKSSON\nnationality: UTO\ngender: F\n"
              "personal_number: ZE184226B\npersonal_number_check_digit: 1\ndate_of_birth: 740812\n"
              "date_of_birth_check_digit: 2\ndocument_number: L898902C3\ndocument_number_check_digit: 6\n"
              "issuing_country: UTO\ndate_of_expiry: 120415\ndate_of_expiry_check_digit: 9\nmaster_checksum: 0\n");
    // Compared character for character, so member order, indentation and the final newline belong
    // to the expected output. Both objects list the check digits, which the formatted text leaves
    // out.
    EXPECT_EQ(result.jsonResult, R"({
 "normal": {
  "document_type": "P",
  "first_name": "ANNA MARIA",
  "last_name": "ERIKSSON",
  "nationality": "UTO",
  "gender": "F",
  "personal_number": "ZE184226B",
  "personal_number_check_digit": "1",
  "date_of_birth": "740812",
  "date_of_birth_check_digit": "2",
  "document_number": "L898902C3",
  "document_number_check_digit": "6",
  "issuing_country": "UTO",
  "date_of_expiry": "120415",
  "date_of_expiry_check_digit": "9",
  "master_checksum": "0"
 },
 "formatted": {
  "document_type": "Passport",
  "first_name": "Anna Maria",
  "last_name": "Eriksson",
  "nationality": "Utopian",
  "gender": "Female",
  "personal_number": "ZE184226B",
  "personal_number_check_digit": "1",
  "date_of_birth": "1974-08-12",
  "date_of_birth_check_digit": "2",
  "document_number": "L898902C3",
  "document_number_check_digit": "6",
  "issuing_country": "Utpoia",
  "date_of_expiry": "2012-04-15",
  "date_of_expiry_check_digit": "9",
  "master_checksum": "0"
 },
  "raw": "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<L898902C36UTO7408122F1204159ZE184226B<<<<<10"
}
)");
}

// The zone is only a view and needs storage that lives as long as the table, such as a string
// literal. The formatted text owns its characters because some entries are joined from pieces.
struct Sample {
    const char* layout;
    std::string_view zone;
    std::string formatted;
};

// Must stay above kSamples: both are initialised at run time in the order of their definitions,
// and the table copies this text into several entries.
const std::string kAnna = "first_name: Anna Maria\nlast_name: Eriksson\nnationality: Utopian\ngender: Female\n";

// The two Belgian cards carry the same overlong document number, 592123456 and 780 around a
// filler, but different check digits. With the weights 7, 3, 1 the twelve digits alone add up to
// 202, which gives 2. Counting the filler as a zero in tenth place shifts the weights of 780, and
// the sum 158 gives 8. Both must be accepted, and both show 592123456780. The Salvadoran card
// separates surname and given names by a single filler, where the others use two.
const Sample kSamples[] = {
    {"passport", kSamplePassport,
     "document_type: Passport\n" + kAnna +
         "personal_number: ZE184226B\ndate_of_birth: 1974-08-12\n"
         "document_number: L898902C3\nissuing_country: Utpoia\ndate_of_expiry: 2012-04-15\n"},
    {"passport_russian45", "PNRUSIVANOV<<SERGE4<PETROV<<<<<<<<<<<<<<<<<<<4512345671RUS8503150F30031491234<<<<<<<<<<<48",
     "document_type: Passport\nfirst_name: Serge Petrov\nlast_name: Ivanov\nnationality: Russian\ngender: Female\n"
     "personal_number: 1234\ndate_of_birth: 1985-03-15\ndocument_number: 451234567\nissuing_country: Russia\n"
     "date_of_expiry: 2030-03-14\n"},
    {"visa_mrva", "V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<L8988901C4XXX4009078F96121096ZE184226B<<<<<<",
     "document_type: Visa\nfirst_name: Anna Maria\nlast_name: Eriksson\nnationality: XXX\ngender: Female\n"
     "date_of_birth: 1940-09-07\ndocument_number: L8988901C\nissuing_country: Utpoia\ndate_of_expiry: 1996-12-10\n"
     "optional_data: 6ZE184226B\n"},
    {"visa_mrvb", "V<D<<ERIKSSON<<ANNA<MARIA<<<<<<<<<<<L8988901C4UTO4009078F9612109<<<<<<<<",
     "document_type: Visa\n" + kAnna +
         "date_of_birth: 1940-09-07\ndocument_number: L8988901C\n"
         "issuing_country: Germany\ndate_of_expiry: 1996-12-10\n"},
    {"visa_russian", "VSMITH<<JOHN<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<31234567890122GBR1503852MINV1234561VISA123452",
     "document_type: Russian Federation Visa\nfirst_name: John\nlast_name: Smith\nnationality: British\n"
     "gender: Male\ndate_of_birth: 1985-03-15\ndocument_number: 123456789012\nvisa_id: VISA12345\n"
     "invitation_number: INV123456\n"},
    {"id_1_lesotho", "IDLSO123456789704<7<<<<<<<<<<<8503150F3003149LSO<<<<<<<<<<<9MOKOENA<<THABO<<<<<<<<<<<<<<<<",
     "document_type: National ID\nfirst_name: Thabo\nlast_name: Mokoena\nnationality: Lesotho\ngender: Female\n"
     "date_of_birth: 1985-03-15\ndocument_number: 041234567897\nissuing_country: Lesotho\n"
     "date_of_expiry: 2030-03-14\n"},
    {"id_1_imbg", "IDSRB01234567841503985715001<<8503150F3003149SRB<<<<<<<<<<<9JOVANOVIC<<ANA<<<<<<<<<<<<<<<<",
     "document_type: National ID\nfirst_name: Ana\nlast_name: Jovanovic\nnationality: Serbian\ngender: Female\n"
     "personal_number: 1503985715001\ndate_of_birth: 1985-03-15\ndocument_number: 012345678\n"
     "issuing_country: Serbia\ndate_of_expiry: 2030-03-14\n"},
    {"id_1", "I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6ERIKSSON<<ANNA<MARIA<<<<<<<<<<",
     "document_type: National ID\n" + kAnna +
         "date_of_birth: 1974-08-12\ndocument_number: D23145890\n"
         "issuing_country: Utpoia\ndate_of_expiry: 2012-04-15\n"},
    {"visa_china_hk", "CFH1234567830133003149F8503150ABCD1234567893ACHNBZ1234567<10CHAN<<MEI<LING<<<<<<<<<<<<<<<<",
     "document_type: Visa\nfirst_name: Mei Ling\nlast_name: Chan\nnationality: Chinese\ngender: Female\n"
     "date_of_birth: 1985-03-15\ndocument_number: ABCD123456789\nid_card_number: Z1234567\n"
     "card_number: H12345678\ncard_serial_number: 01\ndate_of_expiry: 2030-03-14\nunknown_1: A\nunknown_2: B\n"},
    {"id_1_belgian", "IDBEL592123456<7802<<<<<<<<<<<8503150F3003149BEL850315123451PEETERS<<ELS<<<<<<<<<<<<<<<<<<",
     "document_type: National ID\nfirst_name: Els\nlast_name: Peeters\nnationality: Belgian\ngender: Female\n"
     "personal_number: 85031512345\ndate_of_birth: 1985-03-15\ndocument_number: 592123456780\n"
     "issuing_country: Belgium\ndate_of_expiry: 2030-03-14\ndate_of_issuance_estimated: 2020-03-14\n"},
    {"id_1_belgian2", "IDBEL592123456<7808<<<<<<<<<<<8503150F3003149BEL850315123451MAES<<AN<<<<<<<<<<<<<<<<<<<<<<",
     "document_type: National ID\nfirst_name: An\nlast_name: Maes\nnationality: Belgian\ngender: Female\n"
     "personal_number: 85031512345\ndate_of_birth: 1985-03-15\ndocument_number: 592123456780\n"
     "issuing_country: Belgium\ndate_of_expiry: 2030-03-14\ndate_of_issuance_estimated: 2020-03-14\n"},
    {"id_1_salvador", "IDSLV012345678910<<<<<<<<<<<<<8503150F3003149SLV<<<<<<<<<<<8RIVAS<ANA<LUZ<MARIA<DEL<CARMEN",
     "document_type: National ID\nfirst_name: Ana Luz Maria Del Carmen\nlast_name: Rivas\nnationality: Salvadoran\n"
     "gender: Female\ndate_of_birth: 1985-03-15\ndocument_number: 01234567891\nissuing_country: El Salvador\n"
     "date_of_expiry: 2030-03-14\n"},
    {"id_1_romania", "IDROUZV12345678910<<<<<<<<<<<<8503150F3003149ROU<<<<<<<<<<<8POPESCU<<IOANA<<<<<<<<<<<<<<<<",
     "document_type: National ID\nfirst_name: Ioana\nlast_name: Popescu\nnationality: Romanian\ngender: Female\n"
     "date_of_birth: 1985-03-15\ndocument_number: ZV1234567891\nissuing_country: Romania\n"
     "date_of_expiry: 2030-03-14\ndate_of_issuance_estimated: 2020-03-14\n"},
    {"id_2", "I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<D231458907UTO7408122F<<<<<<<<<<<<<<6",
     "document_type: National ID\n" + kAnna +
         "date_of_birth: 1974-08-12\ndocument_number: D23145890\n"
         "issuing_country: Utpoia\n"},
    {"id_2_oldfrench", "IDFRADUPONT<<<<<<<<<<<<<<<<<<<0751238806751234563MARIE<<CLAIRE<6504120F1",
     "document_type: National ID\nfirst_name: Marie Claire\nlast_name: Dupont\ngender: Female\n"
     "date_of_birth: 1965-04-12\ndocument_number: 880675123456\nissuing_country: France\n"
     "office_of_issuance: 123\n"},
};

// The "formatted" object of the JSON as lines of text, without its check digits.
std::string FormattedMembers(const std::string& json) {
    rapidjson::Document document;
    // A refused zone has no JSON to parse, so it ends here with a readable mismatch instead of
    // reaching the member access below.
    if (document.Parse(json.c_str()).HasParseError()) return "not JSON";
    std::string lines;
    // rapidjson asserts that "formatted" exists and is an object, and that each value read below
    // is a string. The order of the members is kept, so the comparison also covers their order.
    for (const auto& member : std::as_const(document)["formatted"].GetObject()) {
        const std::string name = member.name.GetString();
        // Dropping the names that contain "check" brings the JSON in line with the formatted text,
        // so one expected string serves for both.
        if (name.find("check") == std::string::npos) lines += name + ": " + member.value.GetString() + '\n';
    }
    return lines;
}

TEST(MRZ, ReadsEveryLayout) {
    // The layout name only labels a failure. The parser gets no hint and has to find the layout
    // from the zone itself.
    for (const auto& [layout, zone, formatted] : kSamples) {
        SCOPED_TRACE(layout);
        const auto result = Parse(zone);
        EXPECT_EQ(result.formattedResult, formatted);
        EXPECT_EQ(FormattedMembers(result.jsonResult), formatted);
        EXPECT_EQ(result.rawResult, zone);
    }
}

TEST(MRZ, UndoesTheConfusionsOfOcr) {
    const auto result =
        Parse("P<UT0ER1K55ON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<L898902C3GUTO74OBIZ2F12D4IS9ZE184226B<<<<<10");
    EXPECT_EQ(result.rawResult, kSamplePassport);
    EXPECT_THAT(Parse(PassportWith(64, "H")).formattedResult, HasSubstr("gender: Male\n"));

    // A document number may mix letters and digits, so its check digit has to settle a doubtful 0.
    // AB1204567 adds up to 182 and would need the digit 2; with the letter O, worth 24 at weight
    // 3, the sum is 254 and the given 4 fits. The reported number takes the letter, while the raw
    // text keeps the zero.
    const auto letterO = Parse(PassportWith(44, "AB12045674"));
    EXPECT_THAT(letterO.formattedResult, HasSubstr("document_number: AB12O4567\n"));
    EXPECT_THAT(letterO.rawResult, HasSubstr("AB1204567"));
}

TEST(MRZ, RefusesAZoneThatFailsACheck) {
    // Each entry breaks one thing. A carriage return counts as a character, unlike a blank or a
    // newline, and makes the zone 89 long. The 3 in the name is not among the digits taken for
    // letters. The date 740832 comes with its matching check digit, 8 from a sum of 128, so the
    // impossible day alone must cause the refusal.
    const std::pair<const char*, std::string> cases[] = {
        {"length", std::string(kSamplePassport) + '\r'}, {"document type", PassportWith(0, "X")},
        {"unknown state", PassportWith(2, "ZZZ")},       {"digit in a name", PassportWith(6, "3")},
        {"document number", PassportWith(45, "7")},      {"date of birth", PassportWith(62, "3")},
        {"day 32", PassportWith(57, "7408328")},         {"no expiry", PassportWith(65, "<<<<<<<")},
    };
    for (const auto& [fault, zone] : cases) {
        const auto result = Parse(zone);
        EXPECT_FALSE(result.success) << fault;
        // Joining the four forms lets one comparison cover them all: a refused zone must not leave
        // output in any of them.
        EXPECT_EQ(result.normalResult + result.formattedResult + result.rawResult + result.jsonResult, "");
    }
}

TEST(MRZ, ChecksTheCompositeDigitOnlyWhenAsked) {
    // Position 87 holds the composite digit, 0 in the sample. With 1 in its place, the other check
    // digits still match.
    EXPECT_TRUE(Parse(PassportWith(87, "1"), false).success);
    EXPECT_FALSE(Parse(PassportWith(87, "1"), true).success);
}

TEST(MRZ, FindsNoNamesWithoutTheirSeparator) {
    // Holds the first two lines of a card, thirty characters each; a case must add exactly thirty
    // more for the third line to keep the layout recognisable.
    const std::string card = "I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6";
    // One filler between names is enough on the card but not on the passport, where the line
    // yields no names at all, although the rest of the zone is still read.
    const std::pair<std::string, std::string> cases[] = {
        {PassportWith(5, "WOLFESCHLEGELSTEINHAUSEN<BERGERDORFFWEL"), ""},
        {card + "WOLFESCHLEGELSTEINHAUSENBERGER", ""},
        {card + "WOLFESCHLEGEL<STEINHAUSENBERGE", "first_name: Steinhausenberge\nlast_name: Wolfeschlegel\n"},
    };
    for (const auto& [zone, names] : cases) {
        std::istringstream lines(Parse(zone).formattedResult);
        std::string nameLines;
        // Matches both first_name and last_name and keeps their order. A zone that was refused
        // would also give no lines here, so this check does not tell the two apart.
        for (std::string line; std::getline(lines, line);)
            if (line.find("name: ") != std::string::npos) nameLines += line + '\n';
        EXPECT_EQ(nameLines, names) << zone;
    }
}

TEST(MRZ, GivesDatesTheirCentury) {
    // Takes fifteen characters: birth date, check digit, sex, expiry date, check digit. Every new
    // date needs its own digit, or the zone is refused before any century is chosen. For 240101
    // the sum is 14 + 12 + 7 + 1 = 34, hence 4.
    const auto british = [](const std::string& dates) {
        return Parse("P<GBRSMITH<<JO<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<AB12O45674GBR" + dates + "<<<<<<<<<<<<<<<0")
            .formattedResult;
    };
    EXPECT_THAT(british("2401014M3001019"), HasSubstr("date_of_birth: 2024-01-01\n"));
    EXPECT_THAT(british("2501017M3001019"), HasSubstr("date_of_birth: 1925-01-01\n"));
    // Expiry dates split later than birth dates: 49 is still read as 2049, and 50 becomes 1950.
    EXPECT_THAT(british("8501019M4901013"),
                HasSubstr("date_of_expiry: 2049-01-01\ndate_of_issuance_estimated: 2039-01-01\n"));
    EXPECT_THAT(british("8501019M5001013"), HasSubstr("date_of_expiry: 1950-01-01\n"));
    // The fillers hide the month. The date is still shown, with 01 in its place, but a birth date
    // without a month gives no estimated date of issue. Its check digit counts fillers as zero: 56
    // + 15 + 1 = 72, hence 2.
    EXPECT_THAT(british("85<<012M3001019"),
                testing::AllOf(HasSubstr("date_of_birth: 1985-01-01\n"), Not(HasSubstr("estimated"))));
}

TEST(MRZ, EstimatesTheDateOfIssue) {
    // The term depends on type, state and age. An American passport expiring on 300514 goes back
    // ten years and on one day, to 200515. For the child born on 200101 ten years would precede
    // the birth, so five are taken, and for the one born on 230101 even five are too many. 280229
    // leads to 29 February 2018, which does not exist and rolls to 1 March; the extra day gives
    // 180302. The British 301300 becomes month 13, day 0 of 2020, which is 31 December.
    const struct {
        const char *type, *country, *birth, *expiry, *issue;
    } cases[] = {
        {"P", "USA", "900515", "300514", "200515"},
        {"P", "USA", "200101", "250101", "200102"},
        {"P", "USA", "230101", "250101", ""},
        {"P", "USA", "800101", "151231", ""},
        {"P", "USA", "800101", "160101", "060102"},
        {"P", "USA", "800101", "280229", "180302"},
        {"P", "BEL", "800101", "210430", "140501"},
        {"P", "BEL", "800101", "210429", ""},
        {"P", "SAU", "800101", "300101", "191231"},
        {"P", "BRA", "200101", "250101", "220102"},
        {"P", "DEU", "900101", "300101", ""},
        {"ID", "D", "900101", "300101", "200102"},
        {"A", "FRA", "900101", "300101", "150102"},
        {"V", "USA", "900101", "300101", ""},
        {"P", "USA", "600101", "800101", ""},
        {"P", "GBR", "800101", "301300", "201231"},
        // A filler inside a date comes as a blank: a part reads as far as it holds digits, and not at all without one.
        {"P", "GBR", "8501 1", "300101", "200101"},
        {"P", "GBR", "85011 ", "300101", "200101"},
        {"P", "GBR", "85  01", "300101", ""},
    };
    for (const auto& [type, country, birth, expiry, issue] : cases) {
        // The dates are passed as year, month and day with two digits each, and the estimate is
        // turned back into that form for the comparison.
        const auto estimate = mrz::MRZIssuingDate::Calculate(type, country, birth, expiry, kYear);
        EXPECT_EQ(estimate ? ZoneText(*estimate) : "", issue) << country << ' ' << birth << ' ' << expiry;
    }
}

// A configuration of one document: a type, a state and two dates, and whatever fields a case adds.
std::string CardConfiguration(const std::string& moreFields, const std::string& expiryFormat = "YYMMDD") {
    // The document takes a zone of sixteen characters: one for the type, three for the state and
    // six for each date. Extra fields are spliced in behind the last one, so moreFields has to
    // begin with a comma. No check digits are configured, so cases can change dates freely. The
    // XXX entry is a string where GBR has a pair, and loading must survive it.
    return R"({"character_sets": {"all": "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<", "digits": "0123456789<"},
               "countries_and_nationalities": {"GBR": ["United Kingdom", "British"], "XXX": "no pair"},
               "ordering_priority": {"document_type": 1},
               "documents": {"card": {"name": "Card", "lines": 1, "line_length": 16,
                 "checksum_rules": {"weights": [7, 3, 1]}, "fields": [
                   {"name": "document_type", "start": 0, "length": 1, "character_set": "all",
                    "transform": "document_type"},
                   {"name": "issuing_country", "start": 1, "length": 3, "character_set": "all",
                    "transform": "issuing_country"},
                   {"name": "date_of_birth", "start": 4, "length": 6, "character_set": "digits", "transform": "date"},
                   {"name": "date_of_expiry", "start": 10, "length": 6, "character_set": "digits",
                    "transform": "date", "date_format": ")" +
           expiryFormat + "\"}" + moreFields + "]}}}";
}

std::string Fields(const std::string& configuration, std::string_view zone) {
    // Declared before the parser that uses it, and therefore destroyed after it.
    mrz::ConfigLoader loader(configuration.c_str());
    mrz::ZVMRZParser parser(false, kYear, loader);
    if (!parser.parse(zone)) return "refused";
    std::string fields;
    // Lists each field as name=value/formatted in the parser's own order, so a comparison of the
    // whole string also notices a field that is missing, added or moved.
    for (const auto& [name, value, formattedValue] : parser.getParserResult())
        fields += name + '=' + value + '/' + formattedValue + ' ';
    return fields;
}

TEST(MRZ, FollowsItsConfiguration) {
    const std::string_view zone = "PGBR850101300101";
    const std::string documentFields = "document_type=P/Card issuing_country=GBR/United Kingdom ";
    const std::string dates = "date_of_birth=850101/1985-01-01 date_of_expiry=300101/2030-01-01 ";
    EXPECT_EQ(Fields(CardConfiguration(""), zone),
              documentFields + dates + "date_of_issuance_estimated=200101/2020-01-01 ");
    // ZZZ is not among the configured states, and an unknown state refuses the zone instead of
    // leaving a blank name.
    EXPECT_EQ(Fields(CardConfiguration(""), "PZZZ850101300101"), "refused");
    // The day of birth has lost its first digit, but the one that remains is enough for the
    // estimate.
    EXPECT_THAT(Fields(CardConfiguration(""), "PGBR8501<1300101"),
                HasSubstr(" date_of_issuance_estimated=200101/2020-01-01 "));

    // A merged field joins the zone values in the order listed. Its formatted value is the same
    // bare join, not the dates as they are displayed. Naming a source that does not exist refuses
    // the zone.
    const std::string joined = R"(, {"name": "both_dates", "merge_from": ["date_of_birth", "date_of_expiry"]})";
    EXPECT_THAT(Fields(CardConfiguration(joined), zone), HasSubstr(" both_dates=850101300101/850101300101 "));
    EXPECT_EQ(Fields(CardConfiguration(R"(, {"name": "x", "merge_from": ["date_of_birth", "nothing"]})"), zone),
              "refused");

    // A field under any of these names suppresses the estimate, even when it is hidden and so does
    // not appear in the result itself. The added field reads one character that belongs to the
    // birth date, which shows that fields may overlap.
    for (const char* name :
         {"issuing_date", "date_of_issue", "issuance_date", "date_of_issuance", "date_of_issuance_estimated"}) {
        const std::string issueDate = R"(, {"name": ")" + std::string(name) +
                                      R"(", "start": 4, "length": 1, "character_set": "all", "hidden": true})";
        EXPECT_EQ(Fields(CardConfiguration(issueDate), zone), documentFields + dates) << name;
    }
    // With day first, 010130 is 1 January 2030. The estimate is written in the order of the expiry
    // date, so its zone value is 010120 and not 200101.
    EXPECT_EQ(Fields(CardConfiguration("", "DDMMYY"), "PGBR850101010130"),
              documentFields + "date_of_birth=850101/1985-01-01 date_of_expiry=010130/2030-01-01 " +
                  "date_of_issuance_estimated=010120/2020-01-01 ");
}

TEST(MRZ, SaysWhenItsConfigurationIsNotJson) {
    // Capturing has to start before the loader is built, as both messages may be written anywhere
    // between its construction and the end of parse.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Fields("{\"character_sets\": ", kSamplePassport), "refused");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error parsing JSON data\nFailed to load configuration\n");
}

TEST(MRZ, GivesItsResultInEachForm) {
    mrz::ZVMRZParserResult result;
    result.rawText = "P<UTO";
    result.addField("document_type", "P", "Passport");
    result.addField("document_number_check_digit", "6", "6");
    result.addField("optional_data", "", "");
    using enum mrz::ZVMRZResultType;
    // The plain form lists each field, even one without a value. The formatted form drops check
    // digits and empty values, yet all three fields stay in the stored result.
    EXPECT_EQ(result.getTextResult(Normal), "document_type: P\ndocument_number_check_digit: 6\noptional_data: \n");
    EXPECT_EQ(result.getTextResult(Formatted), "document_type: Passport\n");
    EXPECT_EQ(result.getTextResult(RAW), "P<UTO");
    EXPECT_EQ(result.getResult().size(), 3U);
    try {
        // The value 3 matches none of the three forms and must raise an exception; the next line
        // is reached only if it does not.
        result.getTextResult(static_cast<mrz::ZVMRZResultType>(3));
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "Invalid type. Must be 'ZVRMZResultType::Normal or 'ZVRMZResultType::Formatted' or "
                     "'ZVRMZResultType::RAW' .");
    }
}

}  // namespace
}  // namespace NSZentrova
