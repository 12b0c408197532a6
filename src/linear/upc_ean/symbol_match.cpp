#include "linear/upc_ean/symbol_match.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "linear/upc_ean/tables.h"

namespace NSZentrova::linear {
namespace {

constexpr int kMaxRuns = 6;
using Widths = std::array<float, kMaxRuns>;  // in modules

struct Shape {
    int runs;
    float modules;
    Widths widths;
};

// By UpcEanSymbolType. A digit has one of twenty patterns.
constexpr std::array<Shape, 6> kShapes{{
    {3, 3, {1, 1, 1}},
    {5, 5, {1, 1, 1, 1, 1}},
    {6, 6, {1, 1, 1, 1, 1, 1}},
    {3, 4, {1, 1, 2}},
    {2, 2, {1, 1}},
    {4, 7, {}},
}};

constexpr float kMaxModuleDeviation = 1.3f;
constexpr float kMaxDigitError = 0.2f;
constexpr float kMaxGuardError = 1;
constexpr float kNoFit = 10000;

// A pattern fits when all single runs are close, or all sums of two neighbouring runs, which ink spread leaves alone.
// One that fits both ways counts for more.
template <typename Pattern>
float Score(const Widths& widths, const Pattern& pattern, int runs) {
    constexpr float kMaxSingleError = 0.4f;
    constexpr float kMaxPairError = 0.3f;
    float sum = 0;
    float worstSingle = 0;
    float worstPair = 0;
    float previous = 0;
    for (int k = 0; k < runs; ++k) {
        const float single = widths[k] - static_cast<float>(pattern[k]);
        const float pair = k > 0 ? std::abs(previous + single) : 0;
        sum += 2 * std::abs(single) + pair;
        worstSingle = std::max(worstSingle, std::abs(single));
        worstPair = std::max(worstPair, pair);
        previous = single;
    }
    const bool singlesFit = worstSingle <= kMaxSingleError;
    const bool pairsFit = worstPair <= kMaxPairError;
    if (!singlesFit && !pairsFit) return kNoFit;
    return sum * (singlesFit && pairsFit ? 0.33f : 0.5f) / static_cast<float>(2 * runs - 1);
}

// The digit values whose first two edge-to-edge widths are [a - 2][b - 2]; 1 and 7, and 2 and 8, share theirs.
constexpr auto kDigitsByEdges = [] {
    std::array<std::array<std::array<int, 2>, 4>, 4> digits{};
    for (int value = 2 * kSetB - 1; value >= 0; --value) {
        const auto& widths = UpcEanSetsSingle[value];
        auto& cell = digits[widths[0] + widths[1] - 2][widths[1] + widths[2] - 2];
        cell = {value, cell[0] == 0 ? value : cell[0]};
    }
    return digits;
}();

// A digit that fits is less than a module off in each edge-to-edge width, so only their nearest whole values count.
void MatchDigit(const Widths& widths, UpcEanSymbolMatch& match) {
    const auto below = [](float edgeToEdge) { return std::clamp(static_cast<int>(edgeToEdge) - 2, 0, 2); };
    const int first = below(widths[0] + widths[1]);
    const int second = below(widths[1] + widths[2]);
    match.error = kNoFit;
    for (const int a : {first, first + 1})
        for (const int b : {second, second + 1})
            for (const int value : kDigitsByEdges[a][b]) {
                const float error = Score(widths, UpcEanSetsSingle[value], 4);
                if (error >= match.error) continue;
                match.error = error;
                match.value = value;
            }
}

}  // namespace

std::optional<UpcEanSymbolMatch> CheckSymbol(UpcEanSymbolType type, RunCursor runs, float expectedModuleWidth) {
    const Shape& shape = kShapes[type];
    if (!runs.Has(shape.runs)) return std::nullopt;
    UpcEanSymbolMatch match{kFirstGuard + type, shape.runs, runs.Sum(shape.runs) / shape.modules};
    if (expectedModuleWidth > 0 && ZVPositiveDeviation(match.moduleWidth, expectedModuleWidth) > kMaxModuleDeviation)
        return std::nullopt;

    Widths widths{};
    for (int k = 0; k < shape.runs; ++k) widths[k] = runs[k] / match.moduleWidth;
    if (type == UpcEanDigit)
        MatchDigit(widths, match);
    else
        match.error = Score(widths, shape.widths, shape.runs);
    if (match.error > (type == UpcEanDigit ? kMaxDigitError : kMaxGuardError)) return std::nullopt;
    return match;
}

}  // namespace NSZentrova::linear
