/*
 * Reads MSI symbols. A pattern table built at compile time goes with the matching limits to the
 * base class, and Decode turns a framed candidate into text. The checksum setting picks a row of
 * check digit schemes; Decode verifies and strips those digits from the end inwards, then turns
 * down readings that are nearly all zeros.
 */
#include "linear/symbologies/msi.h"

#include <algorithm>
#include <array>

#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

// A digit is its four bits, each a bar and a space of which one is wide. Two starts and the stop follow the digits.
constexpr auto ZVCMSI_WIDTHS = [] {
    std::array<WideNarrowPattern, 13> patterns{};
    for (int digit = 0; digit < 10; ++digit)
        for (int bit = 8; bit > 0; bit /= 2) {
            // A set bit gives a wide bar and a narrow space, a clear bit the reverse: 5 is 0101
            // and becomes 01100110.
            patterns[digit].Append((digit & bit) != 0);
            patterns[digit].Append((digit & bit) == 0);
        }
    patterns[10] = "10";
    patterns[11] = "11";
    patterns[12] = "010";
    return patterns;
}();
// Starts and stop are rows of the pattern table placed after the ten digits, so that a digit's
// value is also its row.
constexpr std::array kStarts{10, 11};
constexpr std::array kStops{12};

constexpr OnedParams kParams{.charElements = 8,
                             .startElements = 2,
                             .stopElements = 3,
                             .charsAfterStart = 3,
                             .startRunsNeeded = 2,
                             .separateStop = true,
                             .lineThresholdStep = 1,
                             .maxEndHeightRatio = 3};
constexpr WideNarrowTable kTable{.patterns = ZVCMSI_WIDTHS,
                                 .characterPatternCount = 10,
                                 .startPatterns = kStarts,
                                 .stopPatterns = kStops,
                                 .minDataCharacters = 3,
                                 .minWideRatio = 1.25f,
                                 .maxWideRatio = 9,
                                 .maxWideDeviation = 1.4f,
                                 .maxNarrowDeviation = 2.4f,
                                 .minSeparation = 1.4f};

// A modulo-11 check digit, if there is one, comes before the modulo-10 ones.
struct CheckScheme {
    int maxWeight11 = 0;  // 0 for no such digit
    int digits10 = 0;
};
constexpr std::array<CheckScheme, 7> kCheckSchemes{{{0, 0}, {0, 1}, {9, 0}, {0, 2}, {9, 1}, {7, 0}, {7, 1}}};

bool CheckChecksum10(std::span<const int> digits, int check) {
    return (LuhnSum(Spell(digits, kDigits)) + check) % 10 == 0;
}

// The sum may call for a check value of 10, which no single digit can supply; such a symbol fails.
bool CheckChecksum11(std::span<const int> digits, int check, int maxWeight) {
    return (CyclicWeightedSum(digits, 2, maxWeight) + check) % 11 == 0;
}

// Evenly pitched stripes read as zeros, with a valid check digit.
bool IsMostlyZeros(std::span<const int> digits, bool checked) {
    // The comparison is strict. Of ten digits, eight zeros are too many unchecked (800 > 750) but
    // pass when checked (800 < 850).
    const std::ptrdiff_t maxPercent = checked ? 85 : 75;
    return 100 * std::ranges::count(digits, 0) > maxPercent * std::ssize(digits);
}

}  // namespace

Msi::Msi(const ScanContext& context) : OnedWideNarrow(context, kParams, kTable) {}

DecodedSymbol Msi::Decode(const SymbolCandidate& candidate) const {
    if (!IsFramed(candidate)) return std::nullopt;
    const int mode = Settings(BarcodeType::kMsi).checksum;
    // A setting outside the table selects row 0, which has no check digits.
    const CheckScheme scheme = kCheckSchemes[mode >= 0 && mode < std::ssize(kCheckSchemes) ? mode : 0];

    const std::span<const int> digits = candidate.Data();
    size_t length = digits.size();
    // The last digit covers all those before it, check digits included, so they come off from the
    // right. With {9, 1}, the modulo-10 test still sums over the modulo-11 digit.
    for (int i = 0; i < scheme.digits10; ++i) {
        --length;
        if (!CheckChecksum10(digits.first(length), digits[length])) return std::nullopt;
    }
    if (scheme.maxWeight11 > 0) {
        --length;
        if (!CheckChecksum11(digits.first(length), digits[length], scheme.maxWeight11)) return std::nullopt;
    }
    if (IsMostlyZeros(digits.first(length), mode != 0)) return std::nullopt;
    return ResultInRange(BarcodeType::kMsi, "MSI", Spell(digits.first(length), kDigits));
}

}  // namespace NSZentrova::linear
