/*
 * Runs Parser::Parse with different formatting settings on a GS1 product, a driving licence and
 * plain text. A setting for one format refuses the others, while a setting without a parser
 * reports kNoParser.
 */
#include "parsers/parser.h"

#include <gmock/gmock.h>

#include "parsers/payloads.h"

namespace NSZentrova {
namespace {

TEST(Parser, RunsTheParsersThatTheFormattingAsksFor) {
    using enum Formatting;
    using enum ParseStatus;
    const BaseResult product = ResultOf("10AB", true);
    const BaseResult licence = ResultOf(kSampleLicence);
    const std::tuple<Formatting, BaseResult, ParseStatus> cases[] = {
        {kAutomatic, product, kParsed}, {kAutomatic, licence, kParsed},  {kAutomatic, ResultOf("Hello"), kRefused},
        {kGS1, product, kParsed},       {kGS1, licence, kRefused},       {kAAMVA, product, kRefused},
        {kAAMVA, licence, kParsed},     {kDisabled, product, kNoParser}, {Formatting{5}, licence, kNoParser},
    };
    // Copies each case, as Parse writes to the result. Success adds two entries, and other
    // outcomes add none.
    for (auto [formatting, result, status] : cases) {
        Config config;
        config.formatting = formatting;
        EXPECT_EQ(Parser::Parse(config, result), status);
        EXPECT_EQ(result.extra.size(), status == kParsed ? 2u : 0u);
    }
}

}  // namespace
}  // namespace NSZentrova
