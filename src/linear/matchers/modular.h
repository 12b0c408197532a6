#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <tuple>

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// A character of three bars and three spaces, each one to four modules wide.
struct ModularPattern {
    static constexpr int kElements = 6;
    static constexpr int kMaxWidth = 4;

    // From its widths written as decimal digits, bar first.
    constexpr ModularPattern(int digits) {  // NOLINT(google-explicit-constructor): tables are lists of numbers
        for (int element = kElements - 1; element >= 0; --element, digits /= 10)
            widths[element] = static_cast<uint8_t>(digits % 10);
    }

    // From the leading edge of an element to the like edge after it, which ink spread does not change.
    constexpr int EdgeToEdge(int element) const { return widths[element] + widths[element + 1]; }

    std::array<uint8_t, kElements> widths{};
};

// Patterns of a table, as one bit for each value.
using PatternSet = std::array<uint64_t, 2>;

// For each element and width, the patterns that have that width there: the few that a character may be are then found
// a word of patterns at a time.
struct PatternIndex {
    std::array<std::array<PatternSet, ModularPattern::kMaxWidth>, ModularPattern::kElements> withWidth{};
};

template <std::size_t kCount>
constexpr PatternIndex IndexPatterns(const std::array<ModularPattern, kCount>& patterns) {
    static_assert(kCount <= 64 * std::tuple_size_v<PatternSet>);
    PatternIndex index;
    for (std::size_t value = 0; value < kCount; ++value)
        for (int element = 0; element < ModularPattern::kElements; ++element)
            index.withWidth[element][patterns[value].widths[element] - 1][value / 64] |= uint64_t{1} << (value % 64);
    return index;
}

struct ModularTable {
    std::span<const ModularPattern> patterns;
    PatternIndex index;
    int patternModules = 0;
    std::span<const int> startValues;  // In the order they are tried.
    int stopValue = 0;
    float maxCharError = 2.5f;
};

// Matches the symbologies whose characters are defined in modules. The module width always comes from the runs of
// the character itself, so the scale may change along a symbol.
class OnedModular : public OnedBase {
public:
    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;
    Match CheckStart(RunCursor runs, const MatchQuery& query) const override;
    Match CheckCharacter(RunCursor runs, const MatchQuery& query) const override;
    // Caches a character once for each of its plausible values, and leaves the choice to the check character.
    void AddResultToCache(const ZVOnedCharResult& result, CharacterCache& cache) const override;

protected:
    OnedModular(const ScanContext& context, const OnedParams& params, const ModularTable& table)
        : OnedBase(context, params), table_(table) {}

private:
    ZVCharacterType KindOf(int value) const;

    const ModularTable& table_;
};

}  // namespace NSZentrova::linear
