#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// A character of three bars and three spaces, each one to four modules wide.
struct ModularPattern {
    static constexpr int kElements = 6;
    static constexpr int kMaxWidth = 4;

    // The bit that stands for one element having one width.
    static constexpr uint32_t WidthBit(int element, int modules) { return 1U << (element * kMaxWidth + modules - 1); }

    // From its widths written as decimal digits, bar first.
    constexpr ModularPattern(int digits) {  // NOLINT(google-explicit-constructor): tables are lists of numbers
        for (int element = kElements - 1; element >= 0; --element, digits /= 10) {
            widths[element] = static_cast<uint8_t>(digits % 10);
            widthBits |= WidthBit(element, digits % 10);
        }
    }

    // From the leading edge of an element to the like edge after it, which ink spread does not change.
    constexpr int EdgeToEdge(int element) const { return widths[element] + widths[element + 1]; }

    std::array<uint8_t, kElements> widths{};
    uint32_t widthBits = 0;
};

struct ModularTable {
    std::span<const ModularPattern> patterns;
    int patternModules = 0;
    std::span<const int> startValues;  // In the order they are tried.
    int stopValue = 0;
    float maxCharError = 2.5f;
};

// Matches the symbologies whose characters are defined in modules. The module width always comes from the runs of
// the character itself, so the scale may change along a symbol.
class OnedModular : public OnedBase {
public:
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
