#include "linear/symbologies/code11.h"

#include <array>

#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

constexpr std::string_view ZVCODE11_CHARS = "0123456789-*";
constexpr std::array<WideNarrowPattern, 12> ZVCODE11_WIDTHS{"00001", "10001", "01001", "11000", "00101", "10100",
                                                            "01100", "00011", "10010", "10000", "00100", "00110"};
constexpr std::array kStartStop{11};

constexpr OnedParams kParams{.charElements = 5,
                             .startElements = 5,
                             .stopElements = 5,
                             .gapElements = 1,
                             .charsAfterStart = 2,
                             .startRunsNeeded = 5,
                             .quietZone = 4,
                             .lineThresholdStep = 1};
constexpr WideNarrowTable kTable{.patterns = ZVCODE11_WIDTHS,
                                 .characterPatternCount = 12,
                                 .startPatterns = kStartStop,
                                 .stopPatterns = kStartStop,
                                 .minDataCharacters = 3,
                                 .minWideRatio = 1.5f,
                                 .maxWideRatio = 5.5f,
                                 .maxWideDeviation = 1.2f,
                                 .maxNarrowDeviation = 1.5f,
                                 .minSeparation = 1.5f};

// Checks the last value and removes it.
bool TakeCheckCharacter(std::span<const int>& values, int maxWeight) {
    constexpr int kModulus = 11;
    const int check = values.back();
    values = values.first(values.size() - 1);
    return CyclicWeightedSum(values, 1, maxWeight) % kModulus == check;
}

}  // namespace

Code11::Code11(const ScanContext& context) : OnedWideNarrow(context, kParams, kTable) {}

DecodedSymbol Code11::Decode(const SymbolCandidate& candidate) const {
    constexpr int kMaxWeightOfC = 10;
    constexpr int kMaxWeightOfK = 9;
    if (!IsFramed(candidate)) return std::nullopt;
    std::span<const int> data = candidate.Data();
    const int checks = Settings(BarcodeType::kCode11).checksum;
    if (checks == 2 && !TakeCheckCharacter(data, kMaxWeightOfK)) return std::nullopt;
    if ((checks == 1 || checks == 2) && !TakeCheckCharacter(data, kMaxWeightOfC)) return std::nullopt;
    return ResultInRange(BarcodeType::kCode11, "Code 11", Spell(data, ZVCODE11_CHARS));
}

}  // namespace NSZentrova::linear
