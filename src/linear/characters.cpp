/*
 * Turns symbol values into text and adds up weighted sums of values and digits. The helpers keep
 * no state, and the sums and `Spell` take their input as it comes: digit texts must hold digits,
 * and values must be indices into the alphabet. `DecodeExtended` does check, looking up each
 * shifted character in one table and giving up at the first pair without an entry.
 */
#include "linear/characters.h"

#include <algorithm>
#include <array>

namespace NSZentrova::linear {
namespace {

// After the shift of index `shift`, the letters from `first` to `last` stand for the bytes from `firstByte` on.
struct ShiftRange {
    size_t shift;
    char first;
    char last;
    char firstByte;
};

// `shift` is a position in the caller's `shifts`, so one table serves different sets of shift
// characters. With shift 1, G lies one past F and gives ';' + 1 = '<'.
constexpr std::array<ShiftRange, 14> kShiftRanges{{
    {0, 'A', 'Z', 1},
    {1, 'A', 'E', 27},
    {1, 'F', 'J', ';'},
    {1, 'K', 'O', '['},
    {1, 'P', 'T', '{'},
    {1, 'U', 'U', 0},
    {1, 'V', 'V', '@'},
    {1, 'W', 'W', '`'},
    {1, 'X', 'X', 127},
    {1, 'Y', 'Y', 127},
    {1, 'Z', 'Z', 127},
    {2, 'A', 'O', '!'},
    {2, 'Z', 'Z', ':'},
    {3, 'A', 'Z', 'a'},
}};

}  // namespace

std::string Spell(std::span<const int> values, std::string_view alphabet) {
    std::string text;
    for (const int value : values) text += alphabet[value];
    return text;
}

std::string TwoDigits(int value) { return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; }

int CyclicWeightedSum(std::span<const int> values, int minWeight, int maxWeight) {
    int sum = 0;
    // Weights 1 to 3 over {5, 6, 7, 8} give 8 x 1 + 7 x 2 + 6 x 3 + 5 x 1 = 45.
    const size_t cycle = maxWeight - minWeight + 1;
    for (size_t i = 0; i < values.size(); ++i)
        sum += values[values.size() - 1 - i] * (minWeight + static_cast<int>(i % cycle));
    return sum;
}

int AlternatingSum(std::string_view digits, int firstWeight) {
    int sum = 0;
    for (int weight = firstWeight; const char digit : digits) {
        sum += (digit - '0') * weight;
        // Swaps 1 and 3.
        weight = 4 - weight;
    }
    return sum;
}

int LuhnSum(std::string_view digits) {
    int sum = 0;
    // The parity of the length decides how the first digit counts, so that the last one is
    // doubled: "18" gives 1 + (1 + 6) = 8.
    for (bool doubled = digits.size() % 2 != 0; const char digit : digits) {
        const int value = (digit - '0') * (doubled ? 2 : 1);
        sum += value / 10 + value % 10;
        doubled = !doubled;
    }
    return sum;
}

std::optional<std::string> DecodeExtended(std::string_view text, std::string_view shifts) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t shift = shifts.find(text[i]);
        if (shift == std::string_view::npos) {
            bytes += text[i];
            continue;
        }
        // A shift uses up the character after it, so one at the end of the text has no partner.
        if (++i == text.size()) return std::nullopt;
        const auto* range = std::ranges::find_if(kShiftRanges, [&](const ShiftRange& r) {
            return r.shift == shift && text[i] >= r.first && text[i] <= r.last;
        });
        if (range == kShiftRanges.end()) return std::nullopt;
        bytes += static_cast<char>(range->firstByte + text[i] - range->first);
    }
    return bytes;
}

}  // namespace NSZentrova::linear
