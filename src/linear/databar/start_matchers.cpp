/*
 * Steps along the runs of a scan line, looking for the middle pattern of a segment, and builds one
 * start from it and its neighbours. CheckStartOnLine applies a cheap test to each position and
 * hands those that pass to TryStart. CheckStart calls TryStart directly, so TryStart repeats that
 * test. FinderMatcher compares edge distances with a table of finders, while LimitedMatcher
 * locates the check character by the quiet zones at both ends of the symbol. Either way the start
 * ends up with a value, two neighbours, a mean error and the outer edges of what was read.
 */
#include "linear/databar/start_matchers.h"

#include <algorithm>
#include <cmath>

#include "foundation/text.h"
#include "linear/gtin.h"

namespace NSZentrova::linear {
namespace {

constexpr float kMaxEdgeError = 0.6f;  // modules

// `start` comes with its own error, and leaves with the mean of that and its characters'.
void AddNeighbours(ZVOnedCharResult& start, const std::optional<DatabarCharacter>& first,
                   const std::optional<DatabarCharacter>& second) {
    const DatabarCharacter a = first.value_or(DatabarCharacter{});
    const DatabarCharacter b = second.value_or(DatabarCharacter{});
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

FinderWidths InModules(RunCursor runs, float module) {
    FinderWidths widths{};
    for (int k = 0; k < kFinderElements; ++k) widths[k] = runs[k] / module;
    return widths;
}

// A finder ends with two single modules, after two elements of about ten together.
inline bool EndsNarrow(float wide1, float wide2, float narrow1, float narrow2) {
    constexpr float kFinderRatioMin = 1.1f;
    constexpr float kFinderRatioMax = 1.3f;
    const float wide = wide1 + wide2;
    const float withNarrow = wide + narrow1 + narrow2;
    return withNarrow >= kFinderRatioMin * wide && withNarrow <= kFinderRatioMax * wide;
}
bool EndsNarrow(RunCursor runs) { return EndsNarrow(runs[1], runs[2], runs[3], runs[4]); }

// The mean edge-to-edge error, if none is too large.
std::optional<float> EdgeError(const FinderWidths& widths, const FinderTable::Pattern& pattern) {
    float sum = 0;
    // Sums of two neighbours run between edges of the same kind, so ink spread cancels out: 3.3
    // and 7.7 modules match 3 and 8 exactly. Five elements have four such sums, hence the divisor.
    for (int k = 0; k + 1 < kFinderElements; ++k) {
        const float error = std::abs(widths[k] + widths[k + 1] - static_cast<float>(pattern[k] + pattern[k + 1]));
        if (error > kMaxEdgeError) return std::nullopt;
        sum += error;
    }
    return sum / (kFinderElements - 1);
}

// DataBar Limited.

constexpr int kLimitedElements = LimitedMatcher::kElements;

// Before the check character are the left character and a guard bar; after it, the right character and a space and bar.
bool HasQuietZones(RunCursor check, float quietZone) {
    // Indices count from the check character, whose runs are 0 to 13. The left character is at -14
    // to -1, with its guard bar at -15 and the quiet zone at -16; the right character is at 14 to
    // 27, with its guard bar at 29 and the quiet zone at 30.
    constexpr int kLeftGuard = -kLimitedElements - 1;
    constexpr int kRightGuard = 2 * kLimitedElements + 1;
    return check.Has(kLeftGuard - 1) && check.Has(kRightGuard + 1) &&
           check[kLeftGuard - 1] > quietZone * check[kLeftGuard] &&
           check[kRightGuard + 1] > quietZone * check[kRightGuard];
}

// The factors by which the scale changes along the left and the right character.
std::optional<std::pair<float, float>> SideScales(RunCursor check) {
    constexpr float kMaxDeviation = 1.3f;
    constexpr float kEven = 1.1f;
    // The width a data character would have at the scale of the check character between the two.
    const float expectedWidth =
        check.Sum(kLimitedElements) * static_cast<float>(kLimitedCharacters.modules) / kLimitedCheckModules;
    const float before = (check - kLimitedElements).Sum(kLimitedElements) / expectedWidth;
    const float after = (check + kLimitedElements).Sum(kLimitedElements) / expectedWidth;
    const float deviation = std::max(ZVPositiveDeviation(before, 1), ZVPositiveDeviation(after, 1));
    if (deviation <= kEven) return std::pair(1.f, 1.f);
    // Perspective shrinks one side as much as it enlarges the other.
    if (deviation > kMaxDeviation || ZVPositiveDeviation(std::abs(1 - before) + 1, std::abs(1 - 1 / after) + 1) > kEven)
        return std::nullopt;
    // Both factors follow symbol order, from left to check and from check to right. Sides at 1.25
    // and 0.8 of the expected width therefore both give 0.8.
    return std::pair(1 / before, after);
}

OnedParams AsDatabar(OnedParams params) {
    params.family = OnedFamily::kDatabar;
    params.charsAfterStart = 1;
    params.matchSecondNeighbour = true;
    return params;
}

}  // namespace

DatabarMatcher::DatabarMatcher(const ScanContext& context, OnedParams params) : OnedBase(context, AsDatabar(params)) {}

ZVOnedDetectorResult DatabarMatcher::MakeGs1Result(BarcodeType type, std::string_view name, std::string elements,
                                                   bool link) {
    // The separators are dropped from the text only after MakeResult has been given the whole
    // element string.
    ZVOnedDetectorResult result = MakeResult(type, name, std::move(elements));
    std::erase(result.text, kGroupSeparator);
    result.gs1 = true;
    result.link = link;
    return result;
}

// The number must not be negative or longer than thirteen digits, since the count of zeros is
// unsigned and would wrap. 12 becomes 01, eleven zeros, 12 and the check digit.
std::string DatabarMatcher::GtinElement(int64_t number) {
    constexpr size_t kDigits = 13;
    std::string digits = std::to_string(number);
    digits.insert(0, kDigits - digits.size(), '0');
    return "01" + digits + GtinCheckDigit(digits);
}

template <typename MayStart>
void DatabarMatcher::TryStartsWhere(const ScanLine& line, CharacterCache& cache, const MayStart& mayStart) const {
    // The cursor moves by a single run even after a start, so overlapping candidates and both
    // colours are tried.
    for (RunCursor runs(line.elements(), 1, 1); runs.Has(params().startElements); runs = runs + 1) {
        if (!mayStart(runs)) continue;
        const auto [start, endsLine] = TryStart(runs);
        if (start) AddResultToCache(*start, cache);
        if (endsLine) return;
    }
}

// The table is copied, but its patterns and character sets are only referred to, so they must
// outlive the matcher. No quiet zone is asked for, because data characters adjoin a finder.
FinderMatcher::FinderMatcher(const ScanContext& context, const FinderTable& table, float minStartHeight)
    : DatabarMatcher(context, {.charElements = kCharElements,
                               .startElements = kFinderElements,
                               .quietZone = 0,
                               .minStartHeight = minStartHeight}),
      table_(table) {}

void FinderMatcher::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    // The finder read forward or, mirrored, from its fifth run back.
    TryStartsWhere(line, cache, [](RunCursor runs) {
        return EndsNarrow(runs[1], runs[2], runs[3], runs[4]) || EndsNarrow(runs[3], runs[2], runs[1], runs[0]);
    });
}

DatabarMatcher::StartAttempt FinderMatcher::TryStart(RunCursor runs) const {
    if (!runs.Has(kFinderElements)) return {};
    // Runs that pass both ways count as forward.
    const bool mirrored = !EndsNarrow(runs);
    const RunCursor finder = mirrored ? runs.Mirrored(kFinderElements) : runs;
    if (mirrored && !EndsNarrow(finder)) return {};

    const float module = runs.Sum(kFinderElements) / kFinderModules;
    const FinderWidths widths = InModules(finder, module);
    std::optional<float> error;
    // The first row within tolerance is taken, not the best one, so the order of the table
    // matters. `error` is set anew for each row and keeps that of the row found; without one it is
    // empty, and `pattern` must not be dereferenced.
    const auto pattern = std::ranges::find_if(
        table_.patterns, [&](const auto& row) { return (error = EdgeError(widths, row)).has_value(); });
    if (!error) return {};
    switch (CompareWidths(widths, *pattern)) {
        case WidthFit::kEndsLine: return {.endsLine = true};
        case WidthFit::kStrays: return {};
        case WidthFit::kFits: break;
    }

    const auto read = [&](RunCursor from, const DatabarCharacterSet& set) {
        // The width is compared first, so that runs of the wrong size are never decoded.
        const bool fits = from.Has(kCharElements) &&
                          ZVPositiveDeviation(from.Sum(kCharElements), module * static_cast<float>(set.modules)) <=
                              table_.widthTolerance;
        return fits ? CheckCharacterDatabar(from, set) : std::nullopt;
    };
    // Both characters are read outwards from the finder. `finder` already runs the way the symbol
    // does, so on a mirrored one these steps go the other way along the line.
    const auto atNarrowEnd = read(finder + kFinderElements, table_.atNarrowEnd);
    const auto atWideEnd = read((finder - 1).Reversed(), table_.atWideEnd);
    // Expanded gets by with one character, the others need both.
    if (table_.expanded ? !atNarrowEnd && !atWideEnd : !atNarrowEnd || !atWideEnd) return {};

    const int row = static_cast<int>(pattern - table_.patterns.begin());
    // In Expanded, row 3 gives 6 when read forward and 7 when mirrored; otherwise it gives 3 both
    // ways.
    ZVOnedCharResult start =
        runs.Match(table_.expanded ? 2 * row + (mirrored ? 1 : 0) : row, ZVCharacterTypeStart, 0, kFinderElements);
    start.direction = finder.direction();
    start.error = *error;
    // The span is in line order, unlike the characters. On a mirrored finder the narrow end comes
    // first, so if only that character was read, the span goes from edge -8 to edge 5.
    start.span.outerStart = runs.Edge((mirrored ? atNarrowEnd : atWideEnd) ? -kCharElements : 0);
    start.span.outerEnd = runs.Edge(kFinderElements + ((mirrored ? atWideEnd : atNarrowEnd) ? kCharElements : 0));
    // This averages in the error set above, so it has to come after it.
    AddNeighbours(start, atNarrowEnd, atWideEnd);
    return {start};
}

LimitedMatcher::LimitedMatcher(const ScanContext& context)
    : DatabarMatcher(context, {.charElements = kElements, .startElements = kElements, .quietZone = 4}) {}

void LimitedMatcher::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    const float quietZone = params().quietZone;
    TryStartsWhere(line, cache, [&](RunCursor runs) {
        return HasQuietZones(runs, quietZone) || HasQuietZones(runs.Mirrored(kElements), quietZone);
    });
}

DatabarMatcher::StartAttempt LimitedMatcher::TryStart(RunCursor runs) const {
    // From here on `check` runs in symbol order, whichever way the symbol lies, so left and right
    // below are those of the symbol.
    const RunCursor check = HasQuietZones(runs, params().quietZone) ? runs : runs.Mirrored(kElements);
    if (!HasQuietZones(check, params().quietZone)) return {};
    const auto scales = SideScales(check);
    if (!scales) return {};
    const auto [checkCharacter, endsLine] = CheckLimitedCheckCharacter(check);
    if (!checkCharacter) return {.endsLine = endsLine};

    // Both data characters are read backwards, from their last run to their first.
    const auto left = CheckCharacterDatabar((check - kElements).Mirrored(kElements), kLimitedCharacters, scales->first);
    const auto right =
        CheckCharacterDatabar((check + kElements).Mirrored(kElements), kLimitedCharacters, scales->second);
    if (!right || !left) return {};

    ZVOnedCharResult start = check.Match(checkCharacter->value, ZVCharacterTypeStart, 0, kElements);
    start.direction = 1;  // The span is in symbol order, and so are the lines that expand its block.
    start.error = checkCharacter->error;
    // The outer edges take in the three characters, 42 runs, but not the guards.
    start.span.outerStart = check.Edge(-kElements);
    start.span.outerEnd = check.Edge(2 * kElements);
    AddNeighbours(start, right, left);
    return {start};
}

}  // namespace NSZentrova::linear
