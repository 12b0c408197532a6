/*
 * Judges by width ratios alone whether runs match the rows of a wide/narrow table. A row's mask
 * splits the bars and the spaces into a wide and a narrow class, and the spread within the classes
 * and the ratio between them decide. Starts and stops get a yes or no for one given row. For
 * characters, a RowScorer measures the runs once, refuses implausible ones, and then scores the
 * rows so that the one with the smallest error is kept.
 */
#include "linear/matchers/wide_narrow_fit.h"

#include <bit>

namespace NSZentrova::linear {
namespace {

// Even bits are bars and odd bits are spaces. The two masks cover 16 elements, the same as
// WideNarrowPattern::kMaxElements, so a larger maximum needs longer masks too.
constexpr uint32_t kBars = 0x5555;
constexpr uint32_t kSpaces = 0xAAAA;
constexpr int kMinVariableElements = 6;

bool Within(float ratio, float low, float high) { return ratio >= low && ratio <= high; }

bool AreUniform(const WidthClasses& classes, const WideNarrowTable& table) {
    // An empty class has a deviation of 1, so a row without wide elements is not refused for
    // lacking them.
    return classes.wide.Deviation() <= table.maxWideDeviation && classes.narrow.Deviation() <= table.maxNarrowDeviation;
}

bool HasWideRatio(const WidthClasses& classes, const WideNarrowTable& table) {
    return !classes.HasBoth() || Within(classes.WideRatio(), table.minWideRatio, table.maxWideRatio);
}

// The bars and spaces of a start or stop, divided as its row predicts. Spaces that say nothing are left out.
struct GuardClasses {
    WidthClasses bars;
    WidthClasses spaces;
};

std::optional<GuardClasses> DivideGuard(const ElementWidths& widths, WideNarrowPattern pattern,
                                        const WideNarrowTable& table) {
    // Unchecked spaces become two empty classes, which pass each later test of the guard.
    const GuardClasses guard{widths.Bars(pattern.wide),
                             table.checkSpaces ? widths.Spaces(pattern.wide) : WidthClasses{}};
    if (!AreUniform(guard.bars, table) || !AreUniform(guard.spaces, table)) return std::nullopt;
    // Without a mask all bars land in the narrow class, so this is the widest bar over the
    // narrowest, whatever the row says. Bars of 2, 2 and 10 give 5 and fail a limit of 4.5.
    if (widths.Bars().narrow.Deviation() > table.maxWideRatio) return std::nullopt;
    if (table.checkSpaces && widths.Spaces().narrow.Deviation() > table.maxWideRatio) return std::nullopt;
    return guard;
}

// Scores table rows against the runs of one character.
class RowScorer {
public:
    // Measures what does not depend on a row. For runs 2 5 2 2 6 2 the bars are 2, 2, 6 and the
    // spaces 5, 2, 2, so both colours are mixed at a minWideRatio of 1.7. The middle of 2 and 6 is
    // 4, which puts bits 1 and 4 in aboveMiddle_; bit 4 is the widest bar and bit 1 the widest
    // space. Spaces that are alike count as all wide when they exceed 1.7 times the narrowest bar.
    RowScorer(const ElementWidths& widths, const WideNarrowTable& table)
        : widths_(widths),
          table_(table),
          bars_(widths.Bars().narrow),
          spaces_(widths.Spaces().narrow),
          barsMixed_(bars_.Deviation() >= table.minWideRatio),
          spacesMixed_(spaces_.Deviation() >= table.minWideRatio),
          spacesAllWide_(!spacesMixed_ && spaces_.largest > table.minWideRatio * bars_.smallest),
          whole_{std::min(bars_.smallest, spaces_.smallest), std::max(bars_.largest, spaces_.largest)},
          aboveMiddle_(widths.AtLeast((whole_.smallest + whole_.largest) / 2)),
          widestBars_(widths.AtLeast(bars_.largest) & kBars),
          widestSpaces_(widths.AtLeast(spaces_.largest) & kSpaces) {}

    // Whether the runs can be a character at all.
    bool IsPlausible() const {
        if (bars_.Deviation() > table_.maxWideRatio) return false;
        if (!table_.checkSpaces) return spaces_.Deviation() <= table_.maxNarrowDeviation;
        if (spaces_.Deviation() > table_.maxWideRatio) return false;
        if (table_.variableElements) return true;
        const WidthClasses bars = widths_.Bars(aboveMiddle_);
        const WidthClasses spaces = widths_.Spaces(aboveMiddle_);
        // Asks for a clear step between the two widths. With a middle of 4, runs of 3.9 and 4.1
        // fall on different sides but differ by less than the factor 1.1, so the character is
        // refused. An empty class has a huge smallest and a largest of 0 and thus drops out of the
        // min and max.
        return std::min(bars.wide.smallest, spaces.wide.smallest) >=
               table_.minSeparation * std::max(bars.narrow.largest, spaces.narrow.largest);
    }

    // The elements that look wide by themselves; none when all are alike.
    uint32_t WideElements() const { return whole_.Deviation() < table_.minWideRatio ? 0 : aboveMiddle_; }

    RowFit Fit(int value, float error) const { return {value, error, widths_.count(), spaces_.largest}; }

    std::optional<float> ScoreBars(uint32_t wide) const {
        // Mixed bars need a row that calls the widest of them wide. Bars that are alike need a row
        // without wide bars, except where rows vary in length.
        if (barsMixed_ ? (widestBars_ & ~wide) != 0 : (wide & kBars) != 0 && !table_.variableElements)
            return std::nullopt;
        const WidthClasses bars = widths_.Bars(wide);
        if (barsMixed_ && !HasWideRatio(bars, table_)) return std::nullopt;
        if (table_.twoOfFive && (table_.interleaved || !table_.checkSpaces) &&
            !HasTwoWide(bars.wide.largest, bars.narrow.smallest, kBars))
            return std::nullopt;
        // Bars that are alike have no wide class to judge, so it counts as a perfect 1.
        return Score(barsMixed_ ? bars.wide.Deviation() : 1, bars.narrow.Deviation());
    }

    std::optional<float> ScoreSpaces(uint32_t wide) const {
        const bool rowHasWide = (wide & kSpaces) != 0;
        // For rows of fixed length, the row must have a wide space exactly when the runs show one,
        // either among mixed spaces or because all spaces are wide next to the bars.
        if (!table_.variableElements && rowHasWide != (spacesMixed_ || spacesAllWide_)) return std::nullopt;
        if (rowHasWide && (widestSpaces_ & ~wide) != 0) return std::nullopt;

        const WidthClasses spaces = widths_.Spaces(wide);
        if ((table_.interleaved || table_.variableElements) && !HasWideRatio(spaces, table_)) return std::nullopt;
        if (!spacesAllWide_ && spaces.narrow.empty()) return std::nullopt;
        const float narrowDeviation = spacesAllWide_ ? 1 : spaces.narrow.Deviation();
        // A plain row has a tighter limit than maxNarrowDeviation. With the default limits, spaces
        // of 2 and 3.3 beside bars of 2 deviate by 1.65: too little to be mixed and within 1.9,
        // yet above 1.6, so the row is refused.
        if (!rowHasWide && narrowDeviation > table_.maxPlainSpaceDeviation) return std::nullopt;
        if (table_.interleaved && !HasTwoWide(spaces.wide.largest, spaces.narrow.smallest, kSpaces))
            return std::nullopt;
        return Score(spaces.wide.Deviation(), narrowDeviation);
    }

    // Mask and count tests come first, so that most rows are dropped before any class is measured.
    // Runs with two elements above the middle, for example, leave only rows with two wide
    // elements. The score is the sum of both colours, or that of the bars alone when spaces are
    // not checked.
    std::optional<float> ScoreRow(uint32_t wide) const {
        if (barsMixed_ && (widestBars_ & ~wide) != 0) return std::nullopt;
        if (table_.checkSpaces && spacesMixed_ && (widestSpaces_ & ~wide) != 0 && !table_.variableElements)
            return std::nullopt;
        if (table_.checkSpaces && !table_.variableElements && !HasWideCount(std::popcount(wide))) return std::nullopt;
        const std::optional<float> bars = ScoreBars(wide);
        if (!bars || !table_.checkSpaces) return bars;
        const std::optional<float> spaces = ScoreSpaces(wide);
        if (!spaces) return std::nullopt;
        return *bars + *spaces;
    }

    bool HasWideCount(int count) const { return std::popcount(aboveMiddle_) == count; }

private:
    std::optional<float> Score(float wideDeviation, float narrowDeviation) const {
        if (wideDeviation > table_.maxWideDeviation || narrowDeviation > table_.maxNarrowDeviation) return std::nullopt;
        // Each deviation is at least 1, so a perfect fit scores 0; deviations of 1.2 and 1.1 score
        // 0.3.
        return wideDeviation + narrowDeviation - 2;
    }

    bool HasTwoWide(float widest, float narrowest, uint32_t among) const {
        // Counts by the measured widths, not by the row: for a widest of 6 and a narrowest of 2,
        // exactly two elements of the colour must reach 4.
        return std::popcount(widths_.AtLeast((widest + narrowest) / 2) & among) == 2;
    }

    // Both are references, so the scorer must not outlive the widths and the table it was built
    // from.
    const ElementWidths& widths_;
    const WideNarrowTable& table_;
    // The order of these members matters: each is initialised from ones declared above it, such as
    // aboveMiddle_ from whole_.
    WidthRange bars_;
    WidthRange spaces_;
    bool barsMixed_;
    bool spacesMixed_;
    bool spacesAllWide_;
    WidthRange whole_;
    uint32_t aboveMiddle_;
    // A row that calls the widest element of a colour narrow cannot fit, which rules most rows out unmeasured.
    uint32_t widestBars_;
    uint32_t widestSpaces_;
};

template <typename ScoreFunction>
std::optional<RowFit> BestRow(const RowScorer& scorer, const WideNarrowTable& table, const ScoreFunction& score) {
    std::optional<RowFit> best;
    // Rows from characterPatternCount on, which cannot occur between start and stop, are not
    // tried. The row's index becomes the value.
    for (int row = 0; row < table.characterPatternCount; ++row) {
        const std::optional<float> error = score(table.patterns[row]);
        if (error && (!best || *error < best->error)) best = scorer.Fit(row, *error);
    }
    return best;
}

// The table holds each digit in its bars; the spaces carry the same patterns one element later.
std::optional<RowFit> FitInterleavedPair(const RowScorer& scorer, const WideNarrowTable& table) {
    // Two wide bars and two wide spaces make four.
    if (!scorer.HasWideCount(4)) return std::nullopt;
    const auto bars = BestRow(scorer, table, [&](WideNarrowPattern row) { return scorer.ScoreBars(row.wide); });
    if (!bars) return std::nullopt;
    const auto spaces =
        BestRow(scorer, table, [&](WideNarrowPattern row) { return scorer.ScoreSpaces(row.wide << 1); });
    if (!spaces) return std::nullopt;
    // Row 4 in the bars and row 7 in the spaces give 147. The error is that of the bars alone.
    return scorer.Fit(kInterleavedPair + 10 * bars->value + spaces->value, bars->error);
}

}  // namespace

WidthClasses ElementWidths::Divide(int first, uint32_t wide) const {
    WidthClasses classes;
    // Steps over every other element, so `first` picks the colour. A mask of 0 sends them all to
    // the narrow class, which is how callers get the range of a whole colour.
    for (int k = first; k < count_; k += 2) ((wide >> k & 1U) != 0 ? classes.wide : classes.narrow).Add(widths_[k]);
    return classes;
}

uint32_t ElementWidths::AtLeast(float width) const {
    uint32_t mask = 0;
    // The limit is inclusive, so asking for the largest width itself marks the widest element and
    // any that tie with it.
    for (int k = 0; k < count_; ++k) mask |= static_cast<uint32_t>(widths_[k] >= width) << k;
    return mask;
}

bool FitsStart(const ElementWidths& widths, WideNarrowPattern pattern, const WideNarrowTable& table) {
    const auto guard = DivideGuard(widths, pattern, table);
    if (!guard) return false;
    // Compares wide elements of one colour with narrow ones of the other. Ink spread widens bars
    // at the expense of spaces, so these ratios have looser limits than those within a colour.
    const auto hasCrossRatio = [&](const WidthClasses& mixed) {
        return !mixed.HasBoth() || Within(mixed.WideRatio(), table.minCrossWideRatio, table.maxCrossWideRatio);
    };
    return HasWideRatio(guard->bars, table) && HasWideRatio(guard->spaces, table) &&
           hasCrossRatio({guard->spaces.narrow, guard->bars.wide}) &&
           hasCrossRatio({guard->bars.narrow, guard->spaces.wide});
}

bool FitsStop(const ElementWidths& widths, WideNarrowPattern pattern, const WideNarrowTable& table) {
    const auto guard = DivideGuard(widths, pattern, table);
    if (!guard) return false;
    // Each wide class is compared with each narrow one, within and across colours, against a
    // single upper limit; pairs with an empty class are skipped.
    for (const WidthRange& wide : {guard->bars.wide, guard->spaces.wide})
        for (const WidthRange& narrow : {guard->bars.narrow, guard->spaces.narrow})
            if (!wide.empty() && !narrow.empty() &&
                ZVPositiveDeviation(wide.largest, narrow.largest) > table.maxWideRatio)
                return false;
    return true;
}

std::optional<RowFit> FitCharacter(const ElementWidths& widths, const WideNarrowTable& table) {
    const RowScorer scorer(widths, table);
    if (!scorer.IsPlausible()) return std::nullopt;
    if (table.interleaved) return FitInterleavedPair(scorer, table);
    return BestRow(scorer, table, [&](WideNarrowPattern row) { return scorer.ScoreRow(row.wide); });
}

std::optional<RowFit> FitVariableCharacter(RunCursor runs, const MatchQuery& query, const WideNarrowTable& table) {
    // Each length is judged on its own runs: what follows a short character says nothing about it.
    for (int elements = kMinVariableElements; elements <= WideNarrowPattern::kMaxElements; elements += 2) {
        if (!runs.Has(elements)) break;
        // A width that is not allowed only skips this length, since a longer one may still reach
        // it.
        if (!query.Allows(runs.Sum(elements))) continue;
        const ElementWidths widths(runs, elements);
        const RowScorer scorer(widths, table);
        // Adding runs can only raise the deviation, so once a length is implausible the longer
        // ones are as well.
        if (!scorer.IsPlausible()) break;
        const uint32_t wide = scorer.WideElements();
        const auto fit = BestRow(scorer, table, [&](WideNarrowPattern row) {
            return row.elements == elements && row.wide == wide ? scorer.ScoreRow(wide) : std::nullopt;
        });
        // The shortest length with a fitting row wins, and longer ones are then not tried.
        if (fit) return fit;
    }
    return std::nullopt;
}

}  // namespace NSZentrova::linear
