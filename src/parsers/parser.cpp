/*
 * Tries the rows of a fixed table in order and stops at the first parser that accepts the result.
 */
#include "parsers/parser.h"

#include "parsers/aamva/parser_aamva.h"
#include "parsers/gs1/parser_gs1.h"
#include "parsers/sadl/parser_sadl.h"

namespace NSZentrova {
namespace {

struct Format {
    Formatting formatting;
    ParseStatus (*parse)(BaseResult&);
};

// In the order of automatic formatting.
constexpr Format kFormats[] = {
    {Formatting::kGS1, ParserGS1::Parse},
    {Formatting::kAAMVA, ParserAAMVA::Parse},
    {Formatting::kSADL, ParserSADL::Parse},
};

}  // namespace

ParseStatus Parser::Parse(const Config& config, BaseResult& result) {
    // Stays as it is when no row matches the configured formatting. When several parsers are tried
    // and all refuse, the last one's status is returned.
    ParseStatus status = ParseStatus::kNoParser;
    for (const Format& format : kFormats) {
        if (config.formatting != Formatting::kAutomatic && config.formatting != format.formatting) continue;
        status = format.parse(result);
        if (status == ParseStatus::kParsed) break;
    }
    return status;
}

}  // namespace NSZentrova
