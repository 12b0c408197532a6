/*
 * Reads Telepen symbols. Patterns for the 128 ASCII characters are computed at compile time from
 * their bits and parity, and three start and stop pairs follow them in the same table. Decode
 * checks that start and stop belong together and that the modulo-127 check character holds, then
 * spells the data in a mode that the start sets and a shift character toggles.
 */
#include "linear/symbologies/telepen.h"

#include <array>
#include <bit>
#include <numeric>

#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

constexpr int kCharacters = 128;

// Seven bits and their even parity, least significant first. A bar and its space stand for 1, 00 or 010, or for the
// 01 and 10 at the ends of a longer run of ones between two zeros.
constexpr WideNarrowPattern AsciiPattern(unsigned ascii) {
    // Even parity leaves an even number of zeros among the eight bits. The patterns below use up
    // zeros in pairs, so the loop ends exactly at bit 8 with no run left open.
    const unsigned bits = ascii | (std::popcount(ascii) % 2U) << 7;
    WideNarrowPattern pattern;
    bool insideRun = false;
    for (int position = 0; position < 8;) {
        const unsigned next = bits >> position;
        const auto append = [&](bool wideBar, bool wideSpace, int bitCount) {
            pattern.Append(wideBar);
            pattern.Append(wideSpace);
            position += bitCount;
        };
        if ((next & 0b11) == 0b00) {
            append(true, false, 2);
        } else if ((next & 0b111) == 0b010) {
            // This must be tested before the 01 that opens a run, as 010 begins with the same two
            // bits.
            append(true, true, 3);
        } else if ((next & 0b11) == (insideRun ? 0b01 : 0b10)) {
            // The same two bits differ in meaning by state. '6' reads 0 1 1 0 1 1 0 0: 01 opens a
            // run, 10 closes it, two lone ones follow although the second has a zero after it, and
            // 00 ends it.
            append(false, true, 2);
            insideRun = !insideRun;
        } else {
            append(false, false, 1);
        }
    }
    return pattern;
}

// Each start is followed by its stop.
constexpr std::array<WideNarrowPattern, 6> TELEPEN_START_STOPS_WIDTHS{"000000000011", "110000000000", "000000001001",
                                                                      "100100000000", "000000100001", "100001000000"};
// A stop's value is its start's plus one, which Decode relies on.
constexpr std::array kStarts{128, 130, 132};
constexpr std::array kStops{129, 131, 133};
constexpr int kNumericStart = 130;

constexpr auto BuildTable() {
    std::array<WideNarrowPattern, kCharacters + TELEPEN_START_STOPS_WIDTHS.size()> patterns{};
    for (unsigned row = 0; row < patterns.size(); ++row)
        patterns[row] = row < kCharacters ? AsciiPattern(row) : TELEPEN_START_STOPS_WIDTHS[row - kCharacters];
    return patterns;
}
constexpr auto TELEPEN_ASCII_WIDTHS = BuildTable();

// A character has at most 16 elements, when all eight bits are ones. The stop is matched without
// its final narrow space, which leaves 15 of its 16 modules; hence the width ratio.
constexpr OnedParams kParams{.charElements = 16,
                             .startElements = 12,
                             .stopElements = 11,
                             .startRunsNeeded = 12,
                             .quietZone = 3,
                             .separateStop = true,
                             .startWidthInChars = 1,
                             .stopWidthInChars = 16.f / 15};
constexpr WideNarrowTable kTable{.patterns = TELEPEN_ASCII_WIDTHS,
                                 .characterPatternCount = kCharacters,
                                 .startPatterns = kStarts,
                                 .stopPatterns = kStops,
                                 .variableElements = true,
                                 .blockCharTolerance = 1.2f,
                                 .minWideRatio = 1.4f,
                                 .maxWideRatio = 6.5f,
                                 .maxWideDeviation = 1.5f,
                                 .maxNarrowDeviation = 2.5f};

// Values from 27 give a pair, so 39 is "12"; 17 to 26 give a digit and an X, so 17 is "0X"; lower
// ones give nothing.
std::string NumericText(int value) {
    constexpr int kFirstSingleDigit = 17;
    constexpr int kFirstPair = 27;
    if (value >= kFirstPair) return TwoDigits(value - kFirstPair);
    if (value >= kFirstSingleDigit) return {kDigits[value - kFirstSingleDigit], 'X'};
    return {};
}

}  // namespace

Telepen::Telepen(const ScanContext& context) : OnedWideNarrow(context, kParams, kTable) {}

DecodedSymbol Telepen::Decode(const SymbolCandidate& candidate) const {
    constexpr int kModulus = 127;
    constexpr int kSwitchMode = 16;
    const int start = candidate.values.front();
    if (!IsFramed(candidate) || candidate.values.back() != start + 1) return std::nullopt;
    const std::span<const int> data = candidate.Data().first(candidate.values.size() - 3);
    // The start is not in the sum. Data 65 and 66 add up to 131, which leaves 4 and asks for 123;
    // the outer modulo turns 127 into 0 when nothing is left over.
    if ((kModulus - std::accumulate(data.begin(), data.end(), 0) % kModulus) % kModulus != candidate.Data().back())
        return std::nullopt;

    std::string bytes;
    std::string allNumeric;
    // The numeric reading is collected throughout, whatever the mode. After a numeric start, 39,
    // 16, 65 give "12A" as bytes but "1238" as the numeric text.
    for (bool numeric = start == kNumericStart; const int value : data) {
        allNumeric += NumericText(value);
        if (value == kSwitchMode)
            numeric = !numeric;
        else
            bytes += numeric ? NumericText(value) : std::string(1, static_cast<char>(value));
    }
    DecodedSymbol symbol = ResultInRange(BarcodeType::kTelepen, "Telepen", std::move(bytes));
    if (symbol) symbol->extras["NumericResult"] = std::move(allNumeric);
    return symbol;
}

}  // namespace NSZentrova::linear
