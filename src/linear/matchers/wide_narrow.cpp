/*
 * Recognises starts, characters and stops of two-width symbologies at a given place in the runs of
 * a scan line. Each check goes from cheap tests (enough runs, quiet zone, expected width) to
 * fitting the runs against table rows, and returns nothing at the first failure. The checks lean
 * on each other: a start counts only if the characters after it read through CheckCharacter, and a
 * stop or later character may have to re-read the one before it the same way. All of them are
 * const and share only the table and the parameters.
 */
#include "linear/matchers/wide_narrow.h"

#include <algorithm>

#include "linear/matchers/wide_narrow_fit.h"

namespace NSZentrova::linear {
namespace {

constexpr float kNeighbourWidthTolerance = 1.5f;
constexpr float kMaxGapOverWidestSpace = 3;

bool Lists(std::span<const int> rows, int row) { return std::ranges::find(rows, row) != rows.end(); }

// Whether run `zone` is a quiet zone beside the two runs from `pair` on.
bool IsQuiet(RunCursor runs, int zone, int pair, float quietZone) {
    // The wider of the two runs sets the scale: with a quietZone of 5 beside runs of 2 and 6, the
    // zone must be at least 30.
    return runs[zone] >= quietZone * std::max(runs[pair], runs[pair + 1]);
}

}  // namespace

void OnedWideNarrow::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    // Passing false demands a measured quiet zone here, even though CheckStart may later be told
    // to assume one.
    CheckStartsWhere(line, cache, [&](RunCursor runs) { return MayStart(runs, false); });
}

// The quiet zone rules out most runs before the start is measured.
bool OnedWideNarrow::MayStart(RunCursor runs, bool assumeQuietZone) const {
    return runs.Has(params().startElements) && (assumeQuietZone || IsQuiet(runs, -1, 0, params().quietZone));
}

Match OnedWideNarrow::CheckStart(RunCursor runs, const MatchQuery& query) const {
    if (!MayStart(runs, query.assumeQuietZone)) return std::nullopt;
    const int elements = params().startElements;

    const ElementWidths widths(runs, elements);
    // The first row that fits wins, not the best one, so the order of startPatterns decides
    // between rows that both fit.
    const auto row = std::ranges::find_if(table_.startPatterns,
                                          [&](int start) { return FitsStart(widths, table_.patterns[start], table_); });
    if (row == table_.startPatterns.end()) return std::nullopt;

    // A row without narrow bars gives an empty range whose largest is 0, and any gap would then be
    // too wide; hence the test for empty. With a maxGapRatio of 5 and a widest narrow bar of 2, a
    // gap above 10 is refused.
    const WidthRange narrowBars = widths.Bars(table_.patterns[*row].wide).narrow;
    if (params().gapElements > 0 && !narrowBars.empty() && runs[elements] > table_.maxGapRatio * narrowBars.largest)
        return std::nullopt;

    ZVOnedCharResult start = runs.Match(*row, ZVCharacterTypeStart, 0, elements, params().gapElements);
    if (!ReadFollowers(runs, start)) return std::nullopt;
    return start;
}

bool OnedWideNarrow::ReadFollowers(RunCursor runs, ZVOnedCharResult& start) const {
    // Position 1 keeps CheckCharacter from applying blockCharTolerance and from looking back for a
    // previous character, which here would be the start itself.
    const MatchQuery query{.position = 1,
                           .expectedWidth = runs.Sum(params().startElements) * params().CharWidthInStarts(),
                           .widthTolerance = kNeighbourWidthTolerance};
    RunCursor next = runs + params().startElements + params().gapElements;
    for (int k = 0; k < params().charsAfterStart; ++k) {
        const Match follower = CheckCharacter(next, query);
        if (!follower) return false;
        // Only the first follower becomes the neighbour value, while all of them are added to
        // values. If a later one fails, `start` is left partly filled and the caller drops it.
        if (k == 0) start.neighbourValue = follower->value;
        start.values.Add(follower->value);
        start.span.outerEnd = follower->span.end;
        next = next + params().charElements + params().gapElements;
    }
    return true;
}

Match OnedWideNarrow::CheckStop(RunCursor runs, const MatchQuery& query) const {
    const int elements = params().stopElements;
    if (!runs.Has(elements)) return std::nullopt;
    // The quiet zone is the run just after the stop, measured against the stop's last two
    // elements.
    if (!query.assumeQuietZone && !IsQuiet(runs, elements, elements - 2, params().quietZone)) return std::nullopt;

    const ElementWidths widths(runs, elements);
    const auto row = std::ranges::find_if(table_.stopPatterns,
                                          [&](int stop) { return FitsStop(widths, table_.patterns[stop], table_); });
    if (row == table_.stopPatterns.end()) return std::nullopt;
    if (!FollowsPrevious(runs, query, runs.Sum(elements) * params().CharWidthInStops())) return std::nullopt;

    ZVOnedCharResult stop = runs.Match(*row, ZVCharacterTypeStop, query.position, elements);
    stop.quietZoneOk = true;
    return stop;
}

Match OnedWideNarrow::CheckCharacter(RunCursor runs, const MatchQuery& query) const {
    MatchQuery limits = query;
    // This tolerance governs the fit only; FollowsPrevious below gets the unchanged query and uses
    // its own.
    if (query.position >= 2 && table_.blockCharTolerance > 0) limits.widthTolerance = table_.blockCharTolerance;

    const int gap = params().gapElements;
    std::optional<RowFit> fit;
    if (table_.variableElements) {
        fit = FitVariableCharacter(runs, limits, table_);
    } else if (const int elements = params().charElements; runs.Has(elements)) {
        // Where start and stop are no characters, their widths are given in characters that include the gap.
        if (limits.Allows(runs.Sum(params().separateStop ? elements + gap : elements)))
            fit = FitCharacter(ElementWidths(runs, table_.checkSpaces ? elements : elements - 1), table_);
    }
    if (!fit) return std::nullopt;

    const int elements = table_.variableElements ? fit->elements : params().charElements;
    // A character row that is also listed as a stop is reported as a stop, and so needs a quiet
    // zone after it. Any other character needs a gap of at most three times its widest space, if
    // the symbology has gaps: 12 for a space of 4.
    const bool isStop = Lists(table_.stopPatterns, fit->value);
    if (isStop ? !IsQuiet(runs, elements, elements - 2, params().quietZone)
               : gap > 0 && runs[elements] > kMaxGapOverWidestSpace * fit->widestSpace)
        return std::nullopt;
    if (!FollowsPrevious(runs, query, runs.Sum(elements + gap))) return std::nullopt;

    ZVOnedCharResult result = isStop ? runs.Match(fit->value, ZVCharacterTypeStop, query.position, elements)
                                     : runs.Match(fit->value, ZVCharacterTypeData, query.position, elements, gap);
    result.error = fit->error;
    result.quietZoneOk = isStop;
    return result;
}

// Re-reads the runs one character earlier and wants the same value as query.previous. The nested
// call has position 1, so it returns true here at once and the check never goes back further than
// one character.
bool OnedWideNarrow::FollowsPrevious(RunCursor runs, const MatchQuery& query, float expectedWidth) const {
    if (!table_.verifyPrevious || query.previous == nullptr || query.position <= 1) return true;
    const RunCursor before = runs - params().charElements - params().gapElements;
    if (!before.Has(-1)) return false;
    const Match previous = CheckCharacter(
        before, {.position = 1, .expectedWidth = expectedWidth, .widthTolerance = kNeighbourWidthTolerance});
    return previous && previous->value == query.previous->value;
}

bool OnedWideNarrow::IsFramed(const SymbolCandidate& candidate) const {
    // The two values taken off are the start and the stop: five interleaved values hold three
    // pairs, or six data characters. ssize is signed, so an empty candidate gives a negative count
    // and fails a positive minimum before front() and back() are reached.
    const auto dataCharacters = (std::ssize(candidate.values) - 2) * (table_.interleaved ? 2 : 1);
    return dataCharacters >= table_.minDataCharacters && Lists(table_.startPatterns, candidate.values.front()) &&
           Lists(table_.stopPatterns, candidate.values.back());
}

}  // namespace NSZentrova::linear
