/*
 * Hands the fuzzer's bytes unchanged to the AAMVA parser through FuzzPayloadParser.
 */
#include "parser_checks.h"
#include "parsers/aamva/parser_aamva.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    NSZentrova::FuzzPayloadParser(NSZentrova::ParserAAMVA::Parse, {data, size});
    return 0;
}
