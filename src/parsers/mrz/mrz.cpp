/*
 * Strips blanks and line feeds from the recognised text, runs one parser over it and collects the
 * parser's renderings into a single result, or returns a result with empty texts when no document
 * matches.
 */
#include "parsers/mrz/mrz.h"

#include <ctime>

#include "parsers/mrz/parser.h"

namespace NSZentrova {

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return 1900 + local.tm_year;
}

ZVMRZParserResultFull ZVparseMRZ(std::string_view text, bool masterChecksum, int currentYear) {
    std::string zone(text);
    // The parser compares the text's length with lines times line length, so one leftover
    // separator would rule out the right document.
    std::erase_if(zone, [](char c) { return c == ' ' || c == '\n'; });
    mrz::ZVMRZParser parser(masterChecksum, currentYear);
    if (!parser.parse(zone)) return {};
    using enum mrz::ZVMRZResultType;
    return {.success = true,
            .normalResult = parser.getTextResult(Normal),
            .formattedResult = parser.getTextResult(Formatted),
            .rawResult = parser.getTextResult(RAW),
            .jsonResult = parser.getJSONResult()};
}

}  // namespace NSZentrova
