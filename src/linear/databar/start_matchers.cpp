#include "linear/databar/start_matchers.h"

#include <algorithm>
#include <cmath>

namespace NSZentrova::linear {
namespace {

constexpr float kMaxEdgeError = 0.6f;  // modules
constexpr float kMaxWidthError = 1;
constexpr float kMaxMeanWidthError = 0.7f;

// The same runs read from their other end.
RunCursor Mirrored(RunCursor runs, int count) { return (runs + (count - 1)).Reversed(); }

template <size_t N>
std::array<float, N> InModules(RunCursor runs, int modules) {
    const float scale = static_cast<float>(modules) / runs.Sum(N);
    std::array<float, N> widths{};
    for (int k = 0; k < std::ssize(widths); ++k) widths[k] = runs[k] * scale;
    return widths;
}

// `start` comes with its own error, and leaves with the mean of that and its characters'.
void AddNeighbours(ZVOnedCharResult& start, const std::optional<DatabarCharacter>& first,
                   const std::optional<DatabarCharacter>& second) {
    constexpr DatabarCharacter kMissing{.value = kNoValue};
    const DatabarCharacter a = first.value_or(kMissing);
    const DatabarCharacter b = second.value_or(kMissing);
    start.neighbourValue = a.value;
    start.neighbourModuleWidths = a.packedModuleWidths;
    start.secondNeighbourValue = b.value;
    start.secondNeighbourModuleWidths = b.packedModuleWidths;
    start.error = (start.error + a.error + b.error) / (first && second ? 3.f : 2.f);
}

// Finders.

constexpr int kFinderElements = FinderTable::kElements;
constexpr int kFinderModules = 15;
using FinderWidths = std::array<float, kFinderElements>;

// A finder ends with two single modules, after two elements of about ten together.
bool EndsNarrow(RunCursor runs) {
    constexpr float kFinderRatioMin = 1.1f;
    constexpr float kFinderRatioMax = 1.3f;
    const float ratio = 1 + (runs[3] + runs[4]) / (runs[1] + runs[2]);
    return ratio >= kFinderRatioMin && ratio <= kFinderRatioMax;
}

// The mean edge-to-edge error, if none is too large.
std::optional<float> EdgeError(const FinderWidths& widths, const std::array<int, kFinderElements>& pattern) {
    float sum = 0;
    for (int k = 0; k + 1 < kFinderElements; ++k) {
        const float error = std::abs(widths[k] + widths[k + 1] - static_cast<float>(pattern[k] + pattern[k + 1]));
        if (error > kMaxEdgeError) return std::nullopt;
        sum += error;
    }
    return sum / (kFinderElements - 1);
}

bool WidthsFit(const FinderWidths& widths, const std::array<int, kFinderElements>& pattern) {
    float sum = 0;
    for (int k = 0; k < kFinderElements; ++k) {
        const float error = std::abs(widths[k] - static_cast<float>(pattern[k]));
        if (error > kMaxWidthError) return false;
        sum += error;
    }
    return sum <= kMaxMeanWidthError * kFinderElements;
}

// DataBar Limited.

constexpr int kLimitedElements = LimitedMatcher::kElements;
constexpr int kCheckModules = 18;
constexpr int kLimitedModules = 26;

// Before the check character are the left character and a guard bar; after it, the right character and a space and bar.
bool HasQuietZones(RunCursor check, float quietZone) {
    constexpr int kLeftGuard = -kLimitedElements - 1;
    constexpr int kRightGuard = 2 * kLimitedElements + 1;
    return check.Has(kLeftGuard - 1) && check.Has(kRightGuard + 1) &&
           check[kLeftGuard - 1] > quietZone * check[kLeftGuard] &&
           check[kRightGuard + 1] > quietZone * check[kRightGuard];
}

// The factors by which the scale changes along the characters before and after the check character on the line.
std::optional<std::pair<float, float>> SideScales(RunCursor runs, float expectedWidth) {
    constexpr float kMaxDeviation = 1.3f;
    constexpr float kEven = 1.1f;
    const float before = (runs - kLimitedElements).Sum(kLimitedElements) / expectedWidth;
    const float after = (runs + kLimitedElements).Sum(kLimitedElements) / expectedWidth;
    const float deviation = std::max(ZVPositiveDeviation(before, 1), ZVPositiveDeviation(after, 1));
    if (deviation <= kEven) return std::pair(1.f, 1.f);
    // Perspective shrinks one side as much as it enlarges the other.
    if (deviation > kMaxDeviation || ZVPositiveDeviation(std::abs(1 - before) + 1, std::abs(1 - 1 / after) + 1) > kEven)
        return std::nullopt;
    return std::pair(1 / before, after);
}

}  // namespace

void DatabarMatcher::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    for (RunCursor runs(line.elements(), 1, 1); runs.Has(params().startElements); runs = runs + 1)
        if (const Match start = CheckStart(runs, {})) AddResultToCache(*start, cache);
}

Match FinderMatcher::CheckStart(RunCursor runs, const MatchQuery& /*query*/) const {
    if (!runs.Has(kFinderElements)) return std::nullopt;
    const bool mirrored = !EndsNarrow(runs);
    const RunCursor finder = mirrored ? Mirrored(runs, kFinderElements) : runs;
    if (mirrored && !EndsNarrow(finder)) return std::nullopt;

    const auto widths = InModules<kFinderElements>(finder, kFinderModules);
    std::optional<float> error;
    const auto pattern = std::ranges::find_if(
        table_.widths, [&](const auto& row) { return (error = EdgeError(widths, row)).has_value(); });
    if (!error || !WidthsFit(widths, *pattern)) return std::nullopt;

    const int elements = params().charElements;
    const float module = runs.Sum(kFinderElements) / kFinderModules;
    const auto read = [&](RunCursor from, int modules, bool requireNarrow) {
        return CheckCharacterDatabar(
            from, {modules, elements, requireNarrow, module * static_cast<float>(modules), table_.widthTolerance});
    };
    const auto atNarrowEnd = read(finder + kFinderElements, table_.narrowEndModules, false);
    const auto atWideEnd = read((finder - 1).Reversed(), table_.wideEndModules, true);
    if (table_.expanded ? !atNarrowEnd && !atWideEnd : !atNarrowEnd || !atWideEnd) return std::nullopt;

    const int row = static_cast<int>(pattern - table_.widths.begin());
    ZVOnedCharResult start =
        runs.Match(table_.expanded ? 2 * row + (mirrored ? 1 : 0) : row, ZVCharacterTypeStart, 0, kFinderElements);
    start.direction = finder.direction();
    start.error = *error;
    start.span.outerStart = runs.Edge((mirrored ? atNarrowEnd : atWideEnd) ? -elements : 0);
    start.span.outerEnd = runs.Edge(kFinderElements + ((mirrored ? atWideEnd : atNarrowEnd) ? elements : 0));
    AddNeighbours(start, atNarrowEnd, atWideEnd);
    return start;
}

Match LimitedMatcher::CheckStart(RunCursor runs, const MatchQuery& /*query*/) const {
    constexpr int kMinEdge = 2;
    constexpr int kMaxEdge = 6;
    const RunCursor check = HasQuietZones(runs, params().quietZone) ? runs : Mirrored(runs, kElements);
    if (!HasQuietZones(check, params().quietZone)) return std::nullopt;
    const float expectedWidth = runs.Sum(kElements) * kLimitedModules / kCheckModules;
    const auto scales = SideScales(runs, expectedWidth);
    if (!scales) return std::nullopt;

    const auto widths = InModules<kElements>(check, kCheckModules);
    std::array<int, kElements - 1> edges{};
    float error = 0;
    for (size_t k = 0; k < edges.size(); ++k) {
        edges[k] = Round(widths[k] + widths[k + 1]);
        if (edges[k] < kMinEdge || edges[k] > kMaxEdge) return std::nullopt;
        error += std::abs(widths[k] + widths[k + 1] - static_cast<float>(edges[k]));
    }
    const auto value = CheckValue(widths, edges);
    if (!value) return std::nullopt;

    // Both characters are read from their last run to their first.
    const auto right = CheckCharacterDatabar(Mirrored(check + kElements, kElements),
                                             {kLimitedModules, kElements, false, expectedWidth, 0, scales->second});
    const auto left = CheckCharacterDatabar(Mirrored(check - kElements, kElements),
                                            {kLimitedModules, kElements, true, expectedWidth, 0, scales->first});
    if (!right || !left) return std::nullopt;

    ZVOnedCharResult start = check.Match(*value, ZVCharacterTypeStart, 0, kElements);
    start.error = error / static_cast<float>(edges.size());
    start.span.outerStart = check.Edge(-kElements);
    start.span.outerEnd = check.Edge(2 * kElements);
    AddNeighbours(start, right, left);
    return start;
}

}  // namespace NSZentrova::linear
