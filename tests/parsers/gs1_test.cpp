/*
 * Passes hand-written element strings to ParserGS1 and compares the status and the text or JSON
 * left in result.extra. ElementString supplies the group separators and sets the gs1 flag, without
 * which the parser refuses a payload. Refused results must keep an empty extra map, so a failing
 * payload leaves no partial output.
 */
#include <gmock/gmock.h>

#include "parsers/gs1/parser_gs1.h"
#include "parsers/payloads.h"

namespace NSZentrova {
namespace {

// '|' stands for the group separator.
BaseResult ElementString(std::string payload) {
    std::replace(payload.begin(), payload.end(), '|', '\x1D');
    return ResultOf(payload, true);
}

TEST(GS1, SplitsElementStrings) {
    // Lengths decide where a field ends: 10 takes at most the twenty characters A to T, so 21
    // follows without a separator, and 17 takes six characters even when one of them is a
    // separator.
    const std::pair<std::string, std::string> cases[] = {
        {"010950110153000317251231"
         "10AB-1|21X",
         "(01) 09501101530003 (17) 251231 (10) AB-1 (21) X "},
        {"]e0|3103000189320200015039229|7031276AB", "(3103) 000189 (3202) 000150 (3922) 9 (7031) 276AB "},
        {"10ABCDEFGHIJKLMNOPQRST21Z", "(10) ABCDEFGHIJKLMNOPQRST (21) Z "},
        {"0109501101530003?", "(01) 09501101530003 "},
        {"17AB|DEF10",
         "(17) AB\x1D"
         "DEF (10)  "},
        {"01123", "(01) 123 "},
        {"1", ""},
        // With a second component.
        {"2534012345000009DOC17|42127610115", "(253) 4012345000009DOC17 (421) 27610115 "},
        {"800304012345000009S1|8006040123450000090102", "(8003) 04012345000009S1 (8006) 040123450000090102 "},
    };
    for (const auto& [payload, text] : cases) {
        BaseResult result = ElementString(payload);
        EXPECT_EQ(ParserGS1::Parse(result), ParseStatus::kParsed) << payload;
        EXPECT_EQ(result.extra["formattedText"], text);
    }
}

TEST(GS1, ReplacesTheJsonWithValidUtf8) {
    // 0xE9 alone is not valid UTF-8 and comes out as é, while the valid pair C3 B6 stays ö.
    BaseResult result = ElementString("10\"\xE9|4305K\xC3\xB6ln");
    result.extra["formattedJSON"] = "old";
    ParserGS1::Parse(result);
    EXPECT_EQ(result.extra["formattedJSON"],
              R"({"Standard":"GS1","Success":"YES","Fields":[{"AI":"10","Content":"Batch or Lot Number",)"
              R"("Value":"\"é"},{"AI":"4305","Content":"Ship-to / Deliver-to locality","Value":"Köln"}]})");
}

TEST(GS1, RefusesWhatIsNotAnElementString) {
    // Shares its payload and flag with a readable result, so only the barcode type can cause the
    // refusal.
    BaseResult interleaved = ElementString("10A");
    interleaved.SetType(BarcodeType::kInterleaved25);
    for (BaseResult result :
         {ElementString("10A|55X"), ElementString("AB"), ElementString("430"), ResultOf("10A"), interleaved}) {
        EXPECT_EQ(ParserGS1::Parse(result), ParseStatus::kRefused) << AsText(result.binaryData);
        EXPECT_THAT(result.extra, testing::IsEmpty());
    }
}

}  // namespace
}  // namespace NSZentrova
