#include "linear/symbologies/two_of_five.h"

#include <algorithm>
#include <array>

#include "linear/characters.h"

namespace NSZentrova::linear {

struct TwoOfFiveVariant {
    BarcodeType type;
    std::string_view name;
    OnedParams params;
    WideNarrowTable table;
};

namespace {

using DigitPatterns = std::array<WideNarrowPattern, 10>;
using Patterns = std::array<WideNarrowPattern, 12>;  // the digits, the start and the stop

constexpr DigitPatterns ZVC25_WIDTHS{"00110", "10001", "01001", "11000", "00101",
                                     "10100", "01100", "00011", "10010", "01010"};
constexpr DigitPatterns ZVC25_COOP_WIDTHS{"11000", "00011", "00101", "00110", "01001",
                                          "01010", "01100", "10001", "10010", "10100"};
constexpr std::array kStart{10};
constexpr std::array kStop{11};

constexpr DigitPatterns InBarsOnly(const DigitPatterns& digits) {
    DigitPatterns spread{};
    for (size_t digit = 0; digit < digits.size(); ++digit)
        for (int element = 0; element < digits[digit].elements; ++element) {
            spread[digit].Append(digits[digit].IsWide(element));
            spread[digit].Append(false);
        }
    return spread;
}

constexpr Patterns WithGuards(const DigitPatterns& digits, WideNarrowPattern start, WideNarrowPattern stop) {
    Patterns patterns{};
    std::ranges::copy(digits, patterns.begin());
    patterns[kStart[0]] = start;
    patterns[kStop[0]] = stop;
    return patterns;
}

constexpr Patterns kCode25Patterns = WithGuards(InBarsOnly(ZVC25_WIDTHS), "101000", "10001");
constexpr Patterns kInterleavedPatterns = WithGuards(InBarsOnly(ZVC25_WIDTHS), "0000", "100");  // also IATA's
constexpr Patterns kMatrixPatterns = WithGuards(ZVC25_WIDTHS, "10000", "10000");
constexpr Patterns kDatalogicPatterns = WithGuards(ZVC25_WIDTHS, "000", "100");
constexpr Patterns kCoopPatterns = WithGuards(ZVC25_COOP_WIDTHS, "101", "011");

// A variant whose bars and spaces both carry digits. Without a check digit, and with guards this plain, a chain is
// trusted only as far as single lines show one character after another.
constexpr TwoOfFiveVariant Variant(BarcodeType type, std::string_view name, const Patterns& patterns,
                                   float startWidthInChars, float stopWidthInChars) {
    const int gap = patterns[0].elements % 2;  // a character that ends with a bar is followed by a space
    return {type,
            name,
            {.charElements = patterns[0].elements,
             .startElements = patterns[kStart[0]].elements,
             .stopElements = patterns[kStop[0]].elements,
             .gapElements = gap,
             .charsAfterStart = 1,
             .startRunsNeeded = patterns[kStart[0]].elements + gap,
             .quietZone = 4,
             .separateStop = true,
             .startWidthInChars = startWidthInChars,
             .stopWidthInChars = stopWidthInChars},
            {.patterns = patterns,
             .characterPatternCount = 10,
             .startPatterns = kStart,
             .stopPatterns = kStop,
             .minDataCharacters = 5,
             .interleaved = type == BarcodeType::kInterleaved25,
             .twoOfFive = true,
             .verifyPrevious = true,
             .blockCharTolerance = 1.2f,
             .minWideRatio = 1.4f,
             .maxWideRatio = 6,
             .maxWideDeviation = 1.4f,
             .maxNarrowDeviation = 2.4f}};
}

// Spaces that are all narrow carry nothing, and tell no wide bar from a narrow one: a wide bar need only be wider than
// half a space, and a start needs just two runs after it.
constexpr TwoOfFiveVariant WithPlainSpaces(TwoOfFiveVariant variant, float maxNarrowDeviation) {
    variant.params.startRunsNeeded = 2;
    variant.table.minCrossWideRatio = 0.5f;
    variant.table.checkSpaces = false;
    variant.table.verifyPrevious = false;
    variant.table.blockCharTolerance = 0;
    variant.table.minWideRatio = 1.5f;
    variant.table.maxWideRatio = 9;
    variant.table.maxNarrowDeviation = maxNarrowDeviation;
    return variant;
}

// For a start of just three narrow elements.
constexpr TwoOfFiveVariant WithStrictLimits(TwoOfFiveVariant variant) {
    variant.params.quietZone = 6;
    variant.table.minWideRatio = 1.8f;
    variant.table.maxWideRatio = 4;
    return variant;
}

// Matrix 2 of 5 begins with a wide bar of three modules and needs a quiet zone of ten. Four times the bar would ask
// for more; twice it leaves room for the blur that widens the bar and for scan lines that begin inside the zone.
constexpr TwoOfFiveVariant WithQuietZone(TwoOfFiveVariant variant, int quietZone) {
    variant.params.quietZone = quietZone;
    return variant;
}

using enum BarcodeType;
constexpr std::array kVariants{
    WithPlainSpaces(Variant(kCode25, "Code 25", kCode25Patterns, 5.f / 7, 14.f / 5), 2),
    WithPlainSpaces(Variant(kIATA25, "IATA 25", kInterleavedPatterns, 2.f / 7, 7.f / 3), 1.7f),
    Variant(kInterleaved25, "Interleaved 2 of 5", kInterleavedPatterns, 1.f / 4, 32.f / 9),
    WithQuietZone(Variant(kMatrix25, "Matrix 2 of 5", kMatrixPatterns, 7.f / 9, 3.f / 2), 2),
    // DataLogic's start is three modules wide and a character ten with its gap. Read backwards, the stop, five
    // modules wide, would pass for a start at four ninths, where blur makes its wide bar look narrow.
    WithStrictLimits(Variant(kDatalogic25, "DataLogic 2 of 5", kDatalogicPatterns, 3.f / 10, 9.f / 5)),
    Variant(kCOOP25, "COOP 2/5", kCoopPatterns, 7.f / 9, 3.f / 2),
};

const TwoOfFiveVariant& VariantOf(BarcodeType type) {
    return *std::ranges::find(kVariants, type, &TwoOfFiveVariant::type);
}

bool CheckChecksum(std::string_view digits) { return AlternatingSum(digits, 3) % 10 == 0; }

}  // namespace

Code25::Code25(const ScanContext& context, BarcodeType variant)
    : OnedWideNarrow(context, VariantOf(variant).params, VariantOf(variant).table), variant_(VariantOf(variant)) {}

DecodedSymbol Code25::Decode(const SymbolCandidate& candidate) const {
    if (!IsFramed(candidate)) return std::nullopt;
    return DecodeDigits(Spell(candidate.Data(), kDigits), EndsAtPictureEdge(candidate));
}

bool Code25::EndsAtPictureEdge(const SymbolCandidate& candidate) const {
    return LeansOnPictureEdge(candidate, variant_.params.quietZone);
}

// The stop of these recurs among the characters, and where the edge of the picture stands for a quiet zone, a symbol
// that the edge cuts off between two characters reads as a shorter one. Only a check digit tells them apart.
DecodedSymbol Code25::DecodeDigits(std::string digits, bool atPictureEdge) const {
    if (Settings(variant_.type).checksum == 1) {
        if (!CheckChecksum(digits)) return std::nullopt;
        digits.pop_back();
    } else if (atPictureEdge) {
        return std::nullopt;
    }
    return ResultInRange(variant_.type, variant_.name, std::move(digits));
}

DecodedSymbol Interleaved25::Decode(const SymbolCandidate& candidate) const {
    constexpr size_t kITF14Digits = 14;
    if (!IsFramed(candidate)) return std::nullopt;
    std::string digits;
    for (const int pair : candidate.Data()) digits += TwoDigits(pair - kInterleavedPair);

    if (Settings(kITF14).enabled && digits.size() == kITF14Digits && CheckChecksum(digits))
        return MakeResult(kITF14, "ITF 14", std::move(digits));
    if (!Settings(kInterleaved25).enabled) return std::nullopt;
    return DecodeDigits(std::move(digits), EndsAtPictureEdge(candidate));
}

}  // namespace NSZentrova::linear
