#include "linear/symbologies/codabar.h"

#include <array>

#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

constexpr std::string_view ZVCODABAR_CHARS = "0123456789-$:/.+ABCD";
constexpr std::array<WideNarrowPattern, 20> ZVCODABAR_WIDTHS{
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001", "0100100", "0110000", "1001000",
    "0001100", "0011000", "1000101", "1010001", "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};
constexpr std::array kStartStops{16, 17, 18, 19};

constexpr OnedParams kParams{.charElements = 7,
                             .startElements = 7,
                             .stopElements = 7,
                             .gapElements = 1,
                             .charsAfterStart = 2,
                             .startRunsNeeded = 8,
                             .quietZone = 3};
constexpr WideNarrowTable kTable{.patterns = ZVCODABAR_WIDTHS,
                                 .characterPatternCount = 20,
                                 .startPatterns = kStartStops,
                                 .stopPatterns = kStartStops,
                                 .minWideRatio = 1.4f,
                                 .maxWideRatio = 6.5f,
                                 .maxWideDeviation = 1.5f,
                                 .maxNarrowDeviation = 2.5f};

}  // namespace

Codabar::Codabar(const ScanContext& context) : OnedWideNarrow(context, kParams, kTable) {}

DecodedSymbol Codabar::Decode(const SymbolCandidate& candidate) const {
    if (!IsFramed(candidate)) return std::nullopt;
    const std::string text = Spell(candidate.values, ZVCODABAR_CHARS);
    DecodedSymbol symbol = ResultInRange(BarcodeType::kCodabar, "Codabar", text);
    if (symbol) symbol->extras = {{"start_character", {text.front()}}, {"stop_character", {text.back()}}};
    return symbol;
}

}  // namespace NSZentrova::linear
