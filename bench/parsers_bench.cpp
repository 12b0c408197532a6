/*
 * Times the payload parsers and the reader of machine-readable zones on samples they are expected
 * to accept. A refusal marks the benchmark as failed, so that a quick rejection cannot pass for a
 * fast parse.
 */
#include <benchmark/benchmark.h>

#include "parsers/mrz/mrz.h"
#include "parsers/parser.h"
#include "parsers/payloads.h"

namespace NSZentrova {
namespace {

void ParsePayload(benchmark::State& state, std::string_view payload, bool gs1) {
    Config config;
    config.formatting = Formatting::kAutomatic;
    for ([[maybe_unused]] auto iteration : state) {
        // Parsing works on the result it is given, so each pass makes a new one, and making it is
        // timed too.
        BaseResult result = ResultOf(payload, gs1);
        if (Parser::Parse(config, result) != ParseStatus::kParsed) state.SkipWithError("refused");
    }
}
BENCHMARK_CAPTURE(ParsePayload, licence, kSampleLicence, false)->Unit(benchmark::kMicrosecond);
// Splits into 01 with 14 digits, 17 with six, and 10 with AB-123, which has no fixed length and so
// comes last.
BENCHMARK_CAPTURE(ParsePayload, gs1, "01095011015300031725123110AB-123", true)->Unit(benchmark::kMicrosecond);

void ParseZone(benchmark::State& state, std::string_view zone) {
    for ([[maybe_unused]] auto iteration : state)
        if (!ZVparseMRZ(zone, false).success) state.SkipWithError("refused");
}
BENCHMARK_CAPTURE(ParseZone, passport, kSamplePassport)->Unit(benchmark::kMicrosecond);

// Its layout is the last of nine of this length to be tried.
constexpr std::string_view kRomanianCard =
    "IDROUZV12345678910<<<<<<<<<<<<8503150F3003149ROU<<<<<<<<<<<8POPESCU<<IOANA<<<<<<<<<<<<<<<<";
BENCHMARK_CAPTURE(ParseZone, identity_card, kRomanianCard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace NSZentrova
