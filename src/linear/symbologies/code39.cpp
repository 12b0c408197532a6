#include "linear/symbologies/code39.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "foundation/vin.h"
#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

constexpr std::string_view kName = "Code 39";
constexpr std::string_view ZV39_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr std::array<WideNarrowPattern, 44> ZV39_WIDTHS{
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011", "100010010", "001010010", "000000111",
    "100000110", "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
    "010000101", "110000100", "011000100", "010101000", "010100010", "010001010", "000101010", "010010100"};
constexpr std::array kStartStop{43};
// The digits of base 32: no vowels.
constexpr std::string_view CODE_39_TO_32_MAPPING = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

// A vehicle's number checks itself, so its often worn label may be matched more loosely.
constexpr OnedParams Params(bool vin) {
    return {.charElements = 9,
            .startElements = 9,
            .stopElements = 9,
            .gapElements = 1,
            .charsAfterStart = 1,
            .startRunsNeeded = 10,
            .quietZone = vin ? 1.f : 2.f};
}

constexpr WideNarrowTable Table(bool vin) {
    return {.patterns = ZV39_WIDTHS,
            .characterPatternCount = 44,
            .startPatterns = kStartStop,
            .stopPatterns = kStartStop,
            .minWideRatio = vin ? 1.2f : 1.5f,
            .maxWideRatio = 8.5f,
            .maxWideDeviation = vin ? 2.5f : 1.7f,
            .maxNarrowDeviation = vin ? 3.f : 2.5f,
            .maxGapRatio = vin ? 2.f : 4.f};
}

}  // namespace

Code39::Code39(const ScanContext& context)
    : OnedWideNarrow(context, Params(context.config.enableVINRestrictions),
                     Table(context.config.enableVINRestrictions)) {}

DecodedSymbol Code39::Decode(const SymbolCandidate& candidate) const {
    constexpr int kModulus = 43;
    if (!IsFramed(candidate)) return std::nullopt;
    const std::span<const int> data = candidate.Data();
    std::string text = Spell(data, ZV39_CHARS);
    const bool vin = config().enableVINRestrictions;
    if (Settings(BarcodeType::kCode32).enabled && !vin)
        if (DecodedSymbol symbol = DecodeCode32(text)) return symbol;

    const SpecificConfig& settings = Settings(BarcodeType::kCode39);
    if (!settings.enabled) return std::nullopt;
    if (vin) return DecodeVin(std::move(text));
    if (settings.checksum == 1) {
        if (std::accumulate(data.begin(), data.end() - 1, 0) % kModulus != data.back()) return std::nullopt;
        text.pop_back();
    }
    return ResultInRange(BarcodeType::kCode39, kName, DecodeExtended(text, "$%/+").value_or(text));
}

DecodedSymbol Code39::DecodeCode32(std::string_view text) const {
    constexpr size_t kCharacters = 6;
    constexpr size_t kDigitCount = 9;
    if (text.size() != kCharacters || text.find_first_not_of(CODE_39_TO_32_MAPPING) != std::string_view::npos)
        return std::nullopt;
    size_t number = 0;
    for (const char character : text) number = number * 32 + CODE_39_TO_32_MAPPING.find(character);

    std::string digits = std::to_string(number);
    if (digits.size() > kDigitCount) return std::nullopt;
    digits.insert(0, kDigitCount - digits.size(), '0');
    if (LuhnSum(digits.substr(0, kDigitCount - 1)) % 10 != digits.back() - '0') return std::nullopt;
    return ResultInRange(BarcodeType::kCode32, "Code 32", std::move(digits));
}

DecodedSymbol Code39::DecodeVin(std::string text) const {
    constexpr size_t kLength = 17;
    DecodedSymbol symbol = ResultInRange(BarcodeType::kCode39, kName, text);
    std::ranges::replace(text, 'O', '0');
    if (!symbol || !VIN(text, VIN::Mode::kExact).isValid()) return std::nullopt;
    symbol->text = text.substr(text.size() - kLength);
    return symbol;
}

}  // namespace NSZentrova::linear
