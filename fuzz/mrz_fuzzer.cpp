/*
 * Parses the input as MRZ text and checks the output of each success.
 */
#include "parser_checks.h"
#include "parsers/mrz/mrz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (const bool masterChecksum : {false, true}) {
        const auto result = NSZentrova::ZVparseMRZ(NSZentrova::AsText({data, size}), masterChecksum, 2025);
        // A failure without the master checksum skips the pass with it.
        if (!result.success) break;
        NSZentrova::RequireValidOutput(result.formattedResult, result.jsonResult);
    }
    return 0;
}
