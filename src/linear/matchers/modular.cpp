/*
 * Matches runs of bars and spaces to the characters of symbologies whose characters all have the
 * same number of modules. Runs are scaled to modules, a bit-set index narrows the patterns down,
 * and the remaining ones are ranked by their width and edge-to-edge errors. A start is accepted
 * only if a readable character follows it, so CheckStart relies on CheckCharacter. A cheap test on
 * the first runs spares most positions on a line the full check.
 */
#include "linear/matchers/modular.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace NSZentrova::linear {
namespace {

constexpr int kElements = ModularPattern::kElements;
constexpr float kMaxElementError = 0.6f;  // modules, for one element and for one edge-to-edge width of a start
constexpr float kNeighbourWidthTolerance = 1.5f;

// A character's runs in modules.
struct ModuleWidths {
    ModuleWidths(RunCursor runs, float totalWidth, int modules) {
        // The total must not be zero. Eleven modules over 22 pixels give a scale of 0.5, so a run
        // of 4 pixels is 2 modules wide.
        const float scale = static_cast<float>(modules) / totalWidth;
        for (int k = 0; k < kElements; ++k) widths[k] = runs[k] * scale;
    }

    float WidthError(const ModularPattern& pattern, int k) const {
        return std::abs(widths[k] - static_cast<float>(pattern.widths[k]));
    }
    // A bar and the space beside it are measured together, so bars that print too wide at the
    // expense of the spaces cancel out. Since it reads element k + 1, k must stay below kElements
    // - 1.
    float EdgeError(const ModularPattern& pattern, int k) const {
        return std::abs(widths[k] + widths[k + 1] - static_cast<float>(pattern.EdgeToEdge(k)));
    }

    // The patterns each of whose elements may have the whole width that it has.
    PatternSet PossiblePatterns(const PatternIndex& index) const {
        PatternSet possible;
        // All bits start set, even those beyond the last pattern, and each element then clears the
        // patterns that do not fit it. An element too wide for every allowed width leaves the set
        // empty.
        possible.fill(~uint64_t{0});
        for (int k = 0; k < kElements; ++k) {
            PatternSet fitting{};
            for (int modules = 1; modules <= ModularPattern::kMaxWidth; ++modules)
                if (std::abs(widths[k] - static_cast<float>(modules)) <= kMaxElementError)
                    for (std::size_t word = 0; word < fitting.size(); ++word)
                        fitting[word] |= index.withWidth[k][modules - 1][word];
            for (std::size_t word = 0; word < possible.size(); ++word) possible[word] &= fitting[word];
        }
        return possible;
    }

    std::array<float, kElements> widths{};
};

struct Errors {
    void Add(float error) {
        sum += error;
        largest = std::max(largest, error);
    }

    float sum = 0;
    float largest = 0;
};

Errors EdgeErrors(const ModuleWidths& measured, const ModularPattern& pattern) {
    Errors errors;
    for (int k = 0; k < kElements - 1; ++k) errors.Add(measured.EdgeError(pattern, k));
    return errors;
}

// Adds the mean and the largest error of both measures, so that one bad element is not averaged
// away. Bars 0.1 modules too wide and spaces 0.1 too narrow give 0.1 + 0.1 for the widths and 0
// for the edges, 0.2 in all. The table's maxCharError is on this scale.
float CharacterError(const ModuleWidths& measured, const ModularPattern& pattern) {
    Errors widths;
    for (int k = 0; k < kElements; ++k) widths.Add(measured.WidthError(pattern, k));
    const Errors edges = EdgeErrors(measured, pattern);
    return widths.sum / kElements + widths.largest + edges.sum / (kElements - 1) + edges.largest;
}

// Whether the runs may begin as all starts of the table do, within the error that a start may have at each of its first
// two edge-to-edge widths. It needs no division, and the slack covers the rounding of the full measure.
bool MayBeginStart(RunCursor runs, const ModularTable& table) {
    constexpr float kSlack = 0.01f;
    if (!runs.Has(kElements)) return false;
    const float width = runs.Sum(kElements);
    const auto modules = static_cast<float>(table.patternModules);
    const ModularPattern& anyStart = table.patterns[table.startValues.front()];
    const auto fits = [&](int k) {
        const auto expected = static_cast<float>(anyStart.EdgeToEdge(k));
        // Both sides are multiplied by the total width instead of dividing by it. With 11 modules
        // over 22 pixels and 3 modules expected, 6 pixels give 66 - 66 = 0, while 8 give 88 - 66 =
        // 22, above the limit of 0.61 * 22 = 13.42.
        return std::abs((runs[k] + runs[k + 1]) * modules - expected * width) <= (kMaxElementError + kSlack) * width;
    };
    return fits(0) && fits(1);
}

}  // namespace

// The quick test must never be stricter than CheckStart, or valid starts would be lost; it may let
// through runs that CheckStart then rejects.
void OnedModular::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    CheckStartsWhere(line, cache, [&](RunCursor runs) { return MayBeginStart(runs, table_); });
}

Match OnedModular::CheckStart(RunCursor runs, const MatchQuery& query) const {
    // The quiet zone is judged by the width of the first bar. Unless it is assumed, there must be
    // a run before the cursor.
    if (!query.assumeQuietZone && runs[-1] <= params().quietZone * runs[0]) return std::nullopt;
    if (!runs.Has(kElements)) return std::nullopt;

    const float width = runs.Sum(kElements);
    const ModuleWidths measured(runs, width, table_.patternModules);
    // All starts of a symbology begin alike.
    const ModularPattern& anyStart = table_.patterns[table_.startValues.front()];
    if (std::max(measured.EdgeError(anyStart, 0), measured.EdgeError(anyStart, 1)) > kMaxElementError)
        return std::nullopt;
    // The first start value whose edges all fit is taken, so the order of startValues matters.
    for (const int value : table_.startValues) {
        const Errors errors = EdgeErrors(measured, table_.patterns[value]);
        if (errors.largest > kMaxElementError) continue;

        const Match neighbour = CheckCharacter(
            runs + kElements, {.position = 1, .expectedWidth = width, .widthTolerance = kNeighbourWidthTolerance});
        // The following character does not depend on which start was matched, so there is no point
        // in trying the others.
        if (!neighbour) return std::nullopt;
        ZVOnedCharResult start = runs.Match(value, ZVCharacterTypeStart, 0, kElements);
        start.neighbourValue = neighbour->value;
        start.span.outerEnd = neighbour->span.end;
        start.error = (errors.sum + neighbour->error) / 2;
        return start;
    }
    return std::nullopt;
}

Match OnedModular::CheckCharacter(RunCursor runs, const MatchQuery& query) const {
    // A stop character ends with one more bar, so the run after that is its quiet zone.
    if (!runs.Has(kElements + 1)) return std::nullopt;
    const float width = runs.Sum(kElements);
    // The width is checked first because it is far cheaper than scaling the runs and ranking
    // patterns.
    if (!query.Allows(width)) return std::nullopt;

    const ModuleWidths measured(runs, width, table_.patternModules);
    const PatternSet possible = measured.PossiblePatterns(table_.index);
    ValueList improvements;
    int best = kNoValue;
    float bestError = std::numeric_limits<float>::max();
    // Clearing the lowest set bit each time visits just the patterns left, in rising order; bit 3
    // of word 1 is value 67. On equal errors the lower value stays. Errors of 0.9, 1.2 and 0.4 for
    // values 5, 9 and 70 add 5 and 70 to the improvements.
    for (std::size_t word = 0; word < possible.size(); ++word)
        for (uint64_t values = possible[word]; values != 0; values &= values - 1) {
            const auto value = static_cast<int>(64 * word) + std::countr_zero(values);
            const float error = CharacterError(measured, table_.patterns[value]);
            if (error >= bestError) continue;
            best = value;
            bestError = error;
            improvements.Add(value);
        }
    // If no pattern was possible, the error is still the largest float, so this also keeps
    // kNoValue from reaching the match below.
    if (bestError >= table_.maxCharError) return std::nullopt;

    ZVOnedCharResult result = runs.Match(best, KindOf(best), query.position, kElements);
    result.values = improvements;
    result.error = bestError;
    result.quietZoneOk = runs[kElements + 1] > params().quietZone * runs[kElements];
    return result;
}

// Stores each candidate value as an entry of its own, with the span and error of the best one. A
// result with no values adds nothing.
void OnedModular::AddResultToCache(const ZVOnedCharResult& result, CharacterCache& cache) const {
    for (const int value : result.values) {
        ZVOnedCharResult& copy = cache.emplace_back(result);
        copy.value = value;
        copy.values = {};
    }
}

ZVCharacterType OnedModular::KindOf(int value) const {
    const bool isStart = std::ranges::find(table_.startValues, value) != table_.startValues.end();
    // The stop is tested first because one value may serve as both start and stop.
    if (value == table_.stopValue) return isStart ? ZVCharacterTypeStartOrStop : ZVCharacterTypeStop;
    return isStart ? ZVCharacterTypeStart : ZVCharacterTypeData;
}

}  // namespace NSZentrova::linear
