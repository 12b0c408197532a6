// How well a group of runs fits the rows of a wide/narrow table.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "linear/matchers/wide_narrow_table.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

struct WidthRange {
    void Add(float width) {
        smallest = std::min(smallest, width);
        largest = std::max(largest, width);
    }
    bool empty() const { return largest < smallest; }
    // Largest over smallest; 1 for an empty group.
    float Deviation() const { return empty() ? 1 : largest / smallest; }

    float smallest = std::numeric_limits<float>::max();
    float largest = 0;
};

// Elements of one colour, divided as a row predicts.
struct WidthClasses {
    bool HasBoth() const { return !narrow.empty() && !wide.empty(); }
    float WideRatio() const { return wide.largest / narrow.largest; }

    WidthRange narrow;
    WidthRange wide;
};

// The runs of one pattern: bars at the even places, spaces at the odd ones. Masks have bit k for element k.
class ElementWidths {
public:
    ElementWidths(RunCursor runs, int count) : count_(count) {
        for (int k = 0; k < count; ++k) widths_[k] = runs[k];
    }

    int count() const { return count_; }
    WidthClasses Bars(uint32_t wide = 0) const { return Divide(0, wide); }
    WidthClasses Spaces(uint32_t wide = 0) const { return Divide(1, wide); }
    uint32_t AtLeast(float width) const;

private:
    WidthClasses Divide(int first, uint32_t wide) const;

    std::array<float, WideNarrowPattern::kMaxElements> widths_{};
    int count_;
};

bool FitsStart(const ElementWidths& widths, WideNarrowPattern pattern, const WideNarrowTable& table);
bool FitsStop(const ElementWidths& widths, WideNarrowPattern pattern, const WideNarrowTable& table);

struct RowFit {
    int value = 0;
    float error = 0;  // The sum of what the deviations within each class of elements exceed 1 by.
    int elements = 0;
    float widestSpace = 0;
};

// The character row that fits best, the earlier one on a tie.
std::optional<RowFit> FitCharacter(const ElementWidths& widths, const WideNarrowTable& table);
// The same for rows of different lengths, each of which must have the width that `query` allows.
std::optional<RowFit> FitVariableCharacter(RunCursor runs, const MatchQuery& query, const WideNarrowTable& table);

}  // namespace NSZentrova::linear
