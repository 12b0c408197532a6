// The input is a licence's plaintext, which no mutation could reach through the encryption.
#include "parser_checks.h"
#include "parsers/sadl/licence.h"

// The default quarantine alone would fill the 256 MB within which the parser must stay.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (const auto licence = NSZentrova::ZVSADrivingLicenseParser::parse_data({data, size}, true))
        NSZentrova::RequireValidOutput(licence->toString(), licence->toJSON());
    return 0;
}
