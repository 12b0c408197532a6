#include "linear/symbologies/code93.h"

#include <algorithm>
#include <array>

#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

// a to d stand for the shift characters ($), (%), (/) and (+).
constexpr std::string_view ZV93_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
constexpr std::array<ModularPattern, 48> ZV93_WIDTHS{
    131112, 111213, 111312, 111411, 121113, 121212, 121311, 111114, 131211, 141111, 211113, 211212,
    211311, 221112, 221211, 231111, 112113, 112212, 112311, 122112, 132111, 111123, 111222, 111321,
    121122, 131121, 212112, 212211, 211122, 211221, 221121, 222111, 112122, 112221, 122121, 123111,
    121131, 311112, 311211, 321111, 112131, 113121, 211131, 121221, 312111, 311121, 122211, 111141};

constexpr int kStartStop = 47;
constexpr std::array kStarts{kStartStop};

// The stop is followed by a termination bar of one module.
constexpr OnedParams kParams{
    .charElements = 6, .startElements = 6, .stopElements = 6, .startRunsNeeded = 6, .finalBarInStops = 1.f / 9};
constexpr ModularTable kTable{.patterns = ZV93_WIDTHS,
                              .index = IndexPatterns(ZV93_WIDTHS),
                              .patternModules = 9,
                              .startValues = kStarts,
                              .stopValue = kStartStop};

bool EndsWithCheck(std::span<const int> values, int maxWeight) {
    constexpr int kModulus = 47;
    return CyclicWeightedSum(values.first(values.size() - 1), 1, maxWeight) % kModulus == values.back();
}

}  // namespace

Code93::Code93(const ScanContext& context) : OnedModular(context, kParams, kTable) {}

DecodedSymbol Code93::Decode(const SymbolCandidate& candidate) const {
    constexpr int kMaxWeightOfC = 20;
    constexpr int kMaxWeightOfK = 15;
    if (candidate.values.size() < 5) return std::nullopt;
    const std::span<const int> data = candidate.Data();
    if (std::ranges::count(data, kStartStop) > 0 || !EndsWithCheck(data, kMaxWeightOfK) ||
        !EndsWithCheck(data.first(data.size() - 1), kMaxWeightOfC))
        return std::nullopt;

    auto bytes = DecodeExtended(Spell(data.first(data.size() - 2), ZV93_CHARS), "abcd");
    if (!bytes) return std::nullopt;
    return ResultInRange(BarcodeType::kCode93, "Code 93", std::move(*bytes));
}

}  // namespace NSZentrova::linear
