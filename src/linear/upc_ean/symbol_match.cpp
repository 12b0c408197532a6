#include "linear/upc_ean/symbol_match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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

constexpr float kMaxDigitError = 0.2f;
constexpr float kMaxGuardError = 1;
constexpr float kNoFit = 10000;

// A pattern fits when all single runs are close, or all sums of two neighbouring runs, which ink spread leaves alone.
// One that fits both ways counts for more.
template <typename Pattern>
float Score(const Widths& widths, const Pattern& pattern, int runs) {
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

// The whole edge-to-edge widths, as indexes of that table, that an acceptable digit may have: one that is further off
// than this has too large an error whatever its other widths.
std::pair<int, int> PossibleEdges(float edgeToEdge) {
    constexpr float kMaxOffset = 0.57f;
    return {std::max(static_cast<int>(edgeToEdge + 1 - kMaxOffset) - 2, 0),
            std::min(static_cast<int>(edgeToEdge + kMaxOffset) - 2, 3)};
}

void MatchDigit(const Widths& widths, UpcEanSymbolMatch& match) {
    const auto consider = [&](int value) {
        const float error = Score(widths, UpcEanSetsSingle[value], 4);
        if (error >= match.error) return;
        match.error = error;
        match.value = value;
    };
    const auto [firstA, lastA] = PossibleEdges(widths[0] + widths[1]);
    const auto [firstB, lastB] = PossibleEdges(widths[1] + widths[2]);
    match.error = kNoFit;
    for (int a = firstA; a <= lastA; ++a)
        for (int b = firstB; b <= lastB; ++b) {
            const auto [value, twin] = kDigitsByEdges[a][b];
            consider(value);
            if (twin != value) consider(twin);
        }
}

template <UpcEanSymbolType kType>
std::optional<UpcEanSymbolMatch> CheckShape(RunCursor runs, float expectedModuleWidth) {
    constexpr Shape kShape = kShapes[kType];
    if (!runs.Has(kShape.runs)) return std::nullopt;
    UpcEanSymbolMatch match{kFirstGuard + kType, kShape.runs, runs.Sum(kShape.runs) / kShape.modules};
    if (expectedModuleWidth > 0 && ZVPositiveDeviation(match.moduleWidth, expectedModuleWidth) > kMaxModuleDeviation)
        return std::nullopt;

    Widths widths{};
    for (int k = 0; k < kShape.runs; ++k) widths[k] = runs[k] / match.moduleWidth;
    if constexpr (kType == UpcEanDigit)
        MatchDigit(widths, match);
    else
        match.error = Score(widths, kShape.widths, kShape.runs);
    if (match.error > (kType == UpcEanDigit ? kMaxDigitError : kMaxGuardError)) return std::nullopt;
    return match;
}

}  // namespace

std::optional<UpcEanSymbolMatch> CheckSymbol(UpcEanSymbolType type, RunCursor runs, float expectedModuleWidth) {
    // This is the innermost step of the decoder, so each shape gets its own unrolled code.
    static constexpr std::array kCheckers{CheckShape<UpcEanGuard>,          CheckShape<UpcEanCentreGuard>,
                                          CheckShape<UpcEanUpceEndGuard>,   CheckShape<UpcEanAddOnStart>,
                                          CheckShape<UpcEanAddOnSeparator>, CheckShape<UpcEanDigit>};
    return kCheckers[type](runs, expectedModuleWidth);
}

}  // namespace NSZentrova::linear
