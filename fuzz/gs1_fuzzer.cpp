/*
 * Runs the GS1 parser on raw bytes under the shared output checks.
 */
#include "parser_checks.h"
#include "parsers/gs1/parser_gs1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    NSZentrova::FuzzPayloadParser(NSZentrova::ParserGS1::Parse, {data, size});
    return 0;
}
