// From the readings of an indicator column to the place of every row and of the column's edges.
#pragma once

#include <optional>

#include "pdf417/detector/column.h"
#include "pdf417/detector/container.h"

namespace NSZentrova::pdf417 {

// The lines on which the patterns of a column begin and end.
struct ColumnEdges {
    Segment first;
    Segment second;
};

template <typename Segments>
std::optional<ColumnEdges> FitColumnEdges(const Segments& patterns) {
    const auto first = FitThroughEnds(patterns, &Segment::start);
    const auto second = FitThroughEnds(patterns, &Segment::end);
    if (!first || !second) return std::nullopt;
    return ColumnEdges{*first, *second};
}

// Removes the symbols whose row number does not suit their place in the column.
void FilterOutColumnResult(Symbols& symbols);

// Removes the symbols of the other polarity and those that lie beside the column.
void FilterOutColumnResultByLine(Symbols& symbols, bool inverted);

// One position for each row, on a smooth spacing through the rows that were read. The symbols are in rising order of
// rows. Readings of rows past the last that the indicators tell are left out: some printers draw more rows than the
// symbol has, and the error correction tells whether the rows kept are the symbol. Empty when fewer than three rows
// were read.
RowPositions RowsPositionsFromColumnResult(const Symbols& symbols, int rowCount);

}  // namespace NSZentrova::pdf417
