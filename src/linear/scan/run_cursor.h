#pragma once

#include "imaging/scan_line.h"
#include "linear/scan/records.h"

namespace NSZentrova::linear {

// A scan line's current runs as seen from one of them in a reading direction, so that matchers need not care which
// way they read: run 0 is the cursor's own, run 1 the next to be read and run -1 the one before.
class RunCursor {
public:
    RunCursor(const LineElements& elements, int index, int direction)
        : elements_(&elements), widths_(elements.widths()), index_(index), direction_(direction) {}

    bool Has(int run) const { return static_cast<size_t>(Index(run)) < widths_.size(); }
    // All the runs of the line, in either direction.
    int LineRunCount() const { return static_cast<int>(widths_.size()); }
    // Width in samples of a run that the line has.
    float operator[](int run) const { return widths_[Index(run)]; }
    float Sum(int runs) const {
        float sum = 0;
        for (int run = 0; run < runs; ++run) sum += (*this)[run];
        return sum;
    }
    // Image position of the edge at which the reading enters a run.
    ZVPoint Edge(int run) const { return elements_->Point(Index(run) + (direction_ < 0 ? 1 : 0)); }
    bool IsDark() const { return elements_->IsDark(index_); }
    int direction() const { return direction_; }

    // The cursor on another of the line's runs, reading the same way.
    RunCursor At(int index) const {
        RunCursor moved = *this;
        moved.index_ = index;
        return moved;
    }
    RunCursor operator+(int runs) const { return At(Index(runs)); }
    RunCursor operator-(int runs) const { return *this + -runs; }
    RunCursor Reversed() const {
        RunCursor reversed = *this;
        reversed.direction_ = -direction_;
        return reversed;
    }
    // The next `runs` runs, read from their other end.
    RunCursor Mirrored(int runs) const { return (*this + (runs - 1)).Reversed(); }

    // The record of a pattern of `elementCount` runs that begins here; its span also covers the `gap` runs after it.
    ZVOnedCharResult Match(int value, ZVCharacterType kind, int position, int elementCount, int gap = 0) const {
        ZVOnedCharResult result;
        result.value = value;
        result.values.Add(value);
        result.kind = kind;
        result.position = position;
        result.direction = direction_;
        result.elementCount = elementCount;
        result.firstIsDark = IsDark();
        result.span.outerStart = result.span.start = Edge(0);
        result.span.outerEnd = result.span.end = Edge(elementCount + gap);
        result.threshold = elements_->threshold();
        return result;
    }

private:
    int Index(int run) const { return index_ + run * direction_; }

    const LineElements* elements_;
    std::span<const float> widths_;
    int index_;
    int direction_;
};

}  // namespace NSZentrova::linear
