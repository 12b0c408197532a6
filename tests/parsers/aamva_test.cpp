/*
 * Feeds AAMVA payloads, most of them built by hand, to ParserAAMVA and compares the text and JSON
 * that it leaves in the result's extras. Card puts a header before the data of a test, Extra runs
 * the parser, and Text and Values narrow its output to what a test compares. Most tests are
 * therefore tables of payloads and expected lines. The comparisons are exact in spacing and order,
 * so a change to an element's name or place in the output shows up here.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "parsers/aamva/parser_aamva.h"
#include "parsers/payloads.h"

namespace NSZentrova {
namespace {

using namespace std::string_literals;
using testing::EndsWith;
using testing::HasSubstr;

// Returns one extra of a parsed payload, or a word that no parsed card gives. A refusal that has
// already written an extra reads "refused, but changed", so a test that expects "refused" also
// checks that the parser left the result alone.
std::string Extra(const std::string& payload, const char* key) {
    BaseResult result = ResultOf(payload);
    if (ParserAAMVA::Parse(result) == ParseStatus::kParsed) return result.extra[key];
    return result.extra.empty() ? "refused" : "refused, but changed";
}

std::string Text(const std::string& payload) { return Extra(payload, "formattedText"); }

// The lines after the header's.
std::string Values(const std::string& payload) {
    // Text without a state line, such as "refused", is returned whole, so that a refusal shows in
    // the comparison instead of passing for a card without values.
    const std::string text = Text(payload);
    const std::size_t state = text.find("State: ");
    return state == std::string::npos ? text : text.substr(text.find('\n', state) + 1);
}

// The designators' offsets and lengths are wrong, as they are on many cards.
std::string Card(const std::vector<std::string>& types, const std::string& data, const std::string& version = "09") {
    // The number of subfiles takes two digits: one type gives "01", eleven give "11". With one
    // type the header is 31 bytes long, so the data starts at 31 and not at the 35 that its
    // designator claims.
    std::string payload =
        "@\n\x1E\rANSI 636014" + version + "00" + (types.size() < 10 ? "0" : "") + std::to_string(types.size());
    for (const std::string& type : types) payload += type + "00359999";
    return payload + data;
}

TEST(AAMVA, ReadsTheStandardsSampleLicence) {
    // Trailing spaces are part of the expected output: the file type is "ANSI " with its space,
    // and the postal code keeps two. They stand in ordinary literals between the raw ones. An
    // element of the jurisdiction's own, such as ZVA, has no name and is listed under its code.
    EXPECT_EQ(Text(std::string(kSampleLicence)),
              "Standard: AAMVA2\nVersion: 09\nFile Type: ANSI \n"
              R"(Card Type: Driver License

IIN: 636000
State: Virginia
Jurisdictionspecific vehicle class: D
Jurisdictionspecific restriction codes: K
Jurisdictionspecific endorsement codes: PH
Document Expiration Date: 12102024
Customer Family Name: SAMPLE
Customer First Name: MICHAEL
Customer Middle Name(s): JOHN
Document Issue Date: 06062016
Date of Birth: 06061986
Physical Description - Sex: 1
Physical Description - Eye Color: BRO
Physical Description - Height: 068 in
Address - Street 1: 2300 WEST BROAD STREET
Address - City: RICHMOND
Address - Jurisdiction Code: VA
Address - Postal Code: 232690000)"
              "  "
              R"(
Customer ID Number: T64235789
Document Discriminator: 2424244747474786102204
Country Identification: USA
Family name truncation: N
First name truncation: N
Middle name truncation: N
Inventory control number: 123456789
Name Suffix: JR
Compliance Type: F
Card Revision Date: 06062008
HAZMAT Endorsement Expiration Date: 06062009
Limited Duration Document Indicator: 1
ZVA: 01
)");
}

// A header up to and including its designator, with the version and file type that the parser
// should report for it. The version is empty where the header has no such field.
struct Header {
    std::string bytes;
    std::string version;
    std::string fileType;
};

// `data` holds one known element, whose value is "DOE".
void ExpectEachToRead(const std::vector<Header>& headers, const std::string& data, const std::string& cardType,
                      const std::string& name) {
    for (const Header& header : headers) {
        SCOPED_TRACE(testing::PrintToString(header.bytes));
        EXPECT_EQ(Text(header.bytes + data), "Standard: AAMVA2\nVersion: " + header.version +
                                                 "\nFile Type: " + header.fileType + "\nCard Type: " + cardType +
                                                 "\n\nIIN: 636014\nState: California\n" + name + ": DOE\n");
        // The JSON holds the same values as the text, but has a "Success" entry and no version.
        EXPECT_EQ(Extra(header.bytes + data, "formattedJSON"),
                  R"({"Standard":"AAMVA2","Success":"YES","File Type":")" + header.fileType + R"(","Card Type":")" +
                      cardType + R"(","IIN":"636014","State":"California",")" + name + R"(":"DOE"})");
    }
}

TEST(AAMVA, ReadsEveryLayoutOfVehicleDocuments) {
    // The layouts differ in the separator after the first newline (1E, 1C, a tab or none) and in
    // whether a version is given. In "6360140101TD" the issuer is followed by version 01 and one
    // subfile; in "63601401TD" the 01 is the number of subfiles, so the version stays empty.
    ExpectEachToRead({{"@\n\x1E\rAAMVA6360140101TD00290009", "01", "AAMVA"},
                      {"@\n\rAAMVA6360140101TD00280009", "01", "AAMVA"},
                      {"@\n\x1C\rAAMVA6360140101TD00290009", "01", "AAMVA"},
                      {"@\n\t\rAAMVA6360140101TD00290009", "01", "AAMVA"},
                      {"@\n\x1C\rAAMVA63601401TD00270009", "", "AAMVA"},
                      {"@\n\t\rAAMVA63601401TD00270009", "", "AAMVA"},
                      {"@\n\rAAMVA63601401TD00260009", "", "AAMVA"},
                      {"@\n\x1E\rAAMVA63601401TD00270009", "", "AAMVA"}},
                     "TDNAADOE\r", "non-DL/ID Card", "Family name");
}

TEST(AAMVA, ReadsEveryLayoutOf2000) {
    // "ANSI" may come with or without its space, and the file type is reported as it was written.
    // One header pads its numbers with blanks, "  27" and " 204", and claims far more than the ten
    // bytes of data that follow; it must be read all the same.
    ExpectEachToRead({{"@\n\x1E\rANSI 6360140101DL00290010", "01", "ANSI "},
                      {"@\n\rANSI 6360140101DL00280010", "01", "ANSI "},
                      {"@\n\x1E\rANSI6360140101DL00280010", "01", "ANSI"},
                      {"@\n\x1E\rAAMVA6360140101DL00290010", "01", "AAMVA"},
                      {"@\n\x1C\rAAMVA63601401DL00270010", "", "AAMVA"},
                      {"@\n\x1E\rAAMVA63601401DL00270010", "", "AAMVA"},
                      {"@\n\rANSI6360140101DL00270010", "01", "ANSI"},
                      {"@\n\rAAMVA6360140101DL00280010", "01", "AAMVA"},
                      {"@\n\rAAMVA63601401DL00260010", "", "AAMVA"},
                      {"@\n\x1C\rAAMVA63601401DL  27 204", "", "AAMVA"},
                      {"@\n\x1C\rAAMVA6360140101DL00290010", "01", "AAMVA"},
                      {"@\n\x1C\rANSI 6360140101DL00290010", "01", "ANSI "}},
                     "DL\nDAADOE\r", "Driver License", "Driver License Name");
}

TEST(AAMVA, ReadsEveryLayoutOf2016) {
    // Each offset is the true length of its header, which tells how the digits divide: in
    // "DL003200009" the header has 32 bytes, so the offset is 0032 and the length has five digits,
    // 00009. The second header holds 31 and 9 as four-byte binary numbers, lowest byte first; its
    // literal needs the s suffix, or it would end at the first zero byte.
    ExpectEachToRead({{"@\n\x1E\rANSI 636014080001DL00310009", "08", "ANSI "},
                      {"@\n\x1E\rANSI 636014080001DL\x1F\0\0\0\x09\0\0\0"s, "08", "ANSI "},
                      {"@\n\rANSI 636014080001DL00300009", "08", "ANSI "},
                      {"@\n\x1E\rANSI 6360140001DL00290009", "", "ANSI "},
                      {"@\n\x1C\rANSI 636014080001DL00310009", "08", "ANSI "},
                      {"@\n\x1E\rANSI 636014080001DL003200009", "08", "ANSI "},
                      {"@\n\rANSI 636014080001DL003100009", "08", "ANSI "},
                      {"@\n\rANSI 6360140001DL00280009", "", "ANSI "},
                      {" @\n\x1E\rANSI 636014080001DL00320009", "08", "ANSI "},
                      {"@\n\x1E\rANSI \n636014\n08\n00\n01DL\n0038\n0009\n", "08", "ANSI "},
                      {"@\r\n\x1E\r\nANSI 636014080001DL00330009", "08", "ANSI "}},
                     "DLDCSDOE\r", "Driver License", "Customer Family Name");
}

TEST(AAMVA, NamesTheCardAndItsIssuer) {
    EXPECT_THAT(Text(Card({"EN"}, "ENDCSDOE\r")), HasSubstr("Card Type: Driver License (Enhanced)\n"));
    // DCAC is a vehicle class, which a driver licence would show. On an identification card it is
    // left out, so the family name follows the state directly.
    EXPECT_THAT(Text(Card({"ID"}, "IDDCAC\nDCSDOE\r")),
                EndsWith("Identification Card\n\nIIN: 636014\nState: California\nCustomer Family Name: DOE\n"));

    const std::string stranger = "@\n\x1E\rANSI 999999080001DL00310009DLDCSDOE\r";
    EXPECT_THAT(Text(stranger), HasSubstr("State: Unkown\n"));
    EXPECT_THAT(Extra(stranger, "formattedJSON"), HasSubstr(R"("State":"Unknown")"));
}

TEST(AAMVA, ReadsEachKindOfVehicleSubfileWithItsOwnTable) {
    // The same code means different things in different subfiles: VBC is the number of axles in
    // VH, seats or axles in IR, and axles in RG. INC occurs twice in VS, and its first value goes
    // to the form number, its second to the sticker number. The subfiles come out in the reverse
    // of their order here.
    EXPECT_EQ(Values("@\n\x1E\rAAMVA6360140106VH00000000OW00000000VS00000000IR00000000MC00000000RG00000000"
                     "VHVBC2\rOWNAADOE\rVSINC1\nINC2\rIRVBC40\rMCMAN77\rRGVBC3\r"),
              "Axles: 3\nUSDOT number: 77\nNumber of seats/axles: 40\nInspection form number, current: 1\n"
              "Inspection sticker number, current: 2\nFirst owner total name: DOE\nNumber of Axles: 2\n");
}

TEST(AAMVA, MatchesFieldsToElements) {
    // Values come out in the parser's order, not the card's. A code after stray letters counts, as
    // in XXDAQ1234, and the first of two wins, but a code inside another field's value does not:
    // GOLDBACH contains DBA, and DACIA begins with DAC. Overlong values are cut, 202001310 to
    // eight digits. A lone C9 byte becomes É, while É in UTF-8 stays as it is. Of the alias, nine
    // letters leave no room for the two bytes of É, so it goes entirely; eight do. A zero byte
    // ends the reading, so DCSDOE is lost.
    const std::pair<std::string, std::string> cases[] = {
        {"DCSGOLDBACH\nDBA01022030", "Document Expiration Date: 01022030\nCustomer Family Name: GOLDBACH\n"},
        {"DAHGOLDBACH\nDAQ1", "Customer ID Number: 1\nAddress - Street 2: GOLDBACH\n"},
        {"XXDAQ1234\nDCTDACIA\nDBC1", "Physical Description - Sex: 1\nCustomer ID Number: 1234\n"},
        {"DBB01-31-2020\nDBA202001310", "Document Expiration Date: 20200131\nDate of Birth: 01-31-2020\n"},
        {"DCS\nDACJOS\xC9\nDADREN\xC3\x89",
         "Customer Family Name: \nCustomer First Name: JOSÉ\nCustomer Middle Name(s): RENÉ\n"},
        {"DBNABCDEFGHI\xC3\x89Z", "Alias / AKA Family Name: ABCDEFGHI\n"},  // cut at ten bytes
        {"DBNABCDEFGH\xC3\x89Z", "Alias / AKA Family Name: ABCDEFGHÉ\n"},
        {"XXDBA20300101\nDBA20250101", "Document Expiration Date: 20300101\n"},
        {"DAQ12\0\nDCSDOE"s, "Customer ID Number: 12\n"},
    };
    for (const auto& [fields, values] : cases) EXPECT_EQ(Values(Card({"DL"}, "DL" + fields + "\r")), values);
}

TEST(AAMVA, ReadsTheMandatoryElementsOfItsVersionOnly) {
    // Holds both DAC and DCT, so the names that come out show which version's elements were looked
    // for: 03 takes the given names from DCT, 04 the first name from DAC. Versions 01 and 11 take
    // none of the names, yet the card still parses and gives its suffix.
    const std::string data = "DLDCSDOE\nDACJO\nDCTJO ANN\nDCUJR\r";
    const std::pair<const char*, std::string> cases[] = {
        {"03", "Customer Family Name: DOE\nCustomer Given Names: JO ANN\nName Suffix: JR\n"},
        {"04", "Customer Family Name: DOE\nCustomer First Name: JO\nName Suffix: JR\n"},
        {"01", "Name Suffix: JR\n"},
        {"11", "Name Suffix: JR\n"},
    };
    for (const auto& [version, values] : cases) EXPECT_EQ(Values(Card({"DL"}, data, version)), values) << version;
}

TEST(AAMVA, FindsSubfilesWhateverTheirDesignatorsSay) {
    // Each case must give customer number 1, and the second string is what follows it. A subfile
    // may lack its leading type, be declared but absent, or stand in another order than its
    // designators, and the output then follows the data. DCSDOE inside ZC is not taken for a
    // family name. In the last case nothing separates the two subfiles: the number must still end
    // at 1, and nothing of ZC is listed.
    const std::pair<std::string, std::string> cases[] = {
        {Card({"DL"}, "DAQ1\r"), ""},
        {Card({"DL"}, "\nDLDAQ1"), ""},
        {Card({"DL", "ZC"}, "DLDAQ1\r"), ""},
        {Card({"DL", "DL"}, "DLDAQ2\nDCUJR\rDLDAQ1\r"), "Name Suffix: JR\n"},  // the later's mandatory elements
        {Card({"DL", "ZC"}, "DLDAQ1\nZCZCAX\nDCSDOE\nZCB"), "ZCA: X\nZCB: \n"},
        {Card({"DL", "ZC"}, "DLDAQ1\rZCAX\r"), "ZCA: X\n"},
        {Card({"DL", "ZA", "ZB"}, "DLDAQ1\rZBZBAX\rZAZAAY\r"), "ZBA: X\nZAA: Y\n"},
        {"@\n\x1E\rANSI 636014090002DL00410006ZC00470007DLDAQ1ZCZCAX\r", ""},
    };
    for (const auto& [payload, rest] : cases)
        EXPECT_EQ(Values(payload), "Customer ID Number: 1\n" + rest) << testing::PrintToString(payload);
}

TEST(AAMVA, RefusesWhatItCannotUnderstand) {
    // The first payload differs from one that is read above only in its version, 00. The others
    // have no known element, no data after the type, a TD subfile under this header, no subfile at
    // all, eleven ZA subfiles, or a file type that comes late with nothing after it.
    for (const std::string& payload :
         {Card({"DL"}, "DLDAQ1\r", "00"), Card({"DL"}, "12345678"), Card({"DL"}, "DL"), Card({"TD"}, "TDNAADOE\r"),
          Card({}, "DLDAQ1\r"), Card(std::vector(11, "ZA"s), "ZAZAAX\r"), "@\n\x1E\r................ANSI "s})
        EXPECT_EQ(Text(payload), "refused") << testing::PrintToString(payload);
}

// Each field of wrong characters and length departs twice or once from the standard.
TEST(AAMVA, TakesACardWithTooManyWarningsButGivesNothingOfIt) {
    // These sixteen fields are still tolerated, and their values are given as they stand. The DDB
    // added below is the one too many.
    std::string garbled = "DL";
    for (const char* code : {"DBA", "DBD", "DBB", "DBC", "DAY", "DAJ", "DCG", "DDE", "DDF", "DDG", "DCE", "DCL", "DCM",
                             "DCN", "DCO", "DDA"})
        garbled += code + "##\n"s;
    EXPECT_THAT(Text(Card({"DL"}, garbled)), HasSubstr("Date of Birth: ##\n"));

    BaseResult result = ResultOf(Card({"DL"}, garbled + "DDB##\n"));
    EXPECT_EQ(ParserAAMVA::Parse(result), ParseStatus::kParsed);
    // The whole map is compared: both keys are there but empty, and there is no other. As the
    // status is still kParsed, a caller can tell such a card only by its empty extras.
    EXPECT_EQ(result.extra, (decltype(result.extra){{"formattedJSON", ""}, {"formattedText", ""}}));
}

TEST(AAMVA, KeepsExtrasThatAreAlreadyThere) {
    BaseResult result = ResultOf(kSampleLicence);
    result.extra["formattedText"] = "old";
    ParserAAMVA::Parse(result);
    // The parser fills in only the extras that are missing, so the old text stays while the JSON
    // is added beside it.
    EXPECT_EQ(result.extra["formattedText"], "old");
    EXPECT_THAT(result.extra["formattedJSON"], EndsWith(R"("ZVA":"01"})"));
}

TEST(AAMVA, ATruncatedLicenceGivesOnlyWhatItHolds) {
    const std::string whole = Text(std::string(kSampleLicence));
    for (std::size_t length = 0; length < kSampleLicence.size(); ++length) {
        std::istringstream lines(Text(std::string(kSampleLicence.substr(0, length))));
        // A line counts if it occurs anywhere in the full output, so a value cut short passes:
        // "Customer Family Name: SAM" is part of the line with SAMPLE. A value under the wrong
        // name fails, and so does "refused, but changed".
        for (std::string line; std::getline(lines, line);)
            ASSERT_TRUE(line == "refused" || whole.find(line) != std::string::npos) << length << ": " << line;
    }
}

}  // namespace
}  // namespace NSZentrova
