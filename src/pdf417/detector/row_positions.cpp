/*
 * Turns the readings of one indicator or row address column into a start, an end and a threshold
 * for each row. Callers first clean the symbols with one of the two filters, by row number or by
 * straight edges, then pass them on to be placed. Placement merges the readings of each row, fits
 * a smooth spacing along both edges of the column, and takes every row from that fit, whether it
 * was read or not.
 */
#include "pdf417/detector/row_positions.h"

#include <limits>

#include "pdf417/outliers.h"
#include "pdf417/smooth_curve.h"

namespace NSZentrova::pdf417 {
namespace {

constexpr size_t kMinMeasuredRows = 3;

// Each row that was read lies midway between its first reading and its last.
RowPositions MeasuredRows(const Symbols& symbols, int rowCount) {
    RowPositions rows(rowCount);
    std::vector<Segment> firstReadings(rowCount);
    for (const ZVPDFSymbolResult& symbol : symbols) {
        if (symbol.rowNumber >= rowCount) continue;  // a row drawn beyond the symbol
        ZVPDFRowPosition& row = rows[symbol.rowNumber];
        if (row.symbolCount++ == 0) firstReadings[symbol.rowNumber] = symbol;
        // Readings at 10, 12 and 17 give 13.5, not their mean, so the symbols must come in scan
        // order. Only the segment part is assigned, which leaves the count and the threshold sum
        // intact.
        static_cast<Segment&>(row) = Lerp(firstReadings[symbol.rowNumber], symbol, 0.5f);
        row.threshold += symbol.threshold;
    }
    for (ZVPDFRowPosition& row : rows) row.threshold /= std::max(1, row.symbolCount);
    return rows;
}

// Where the rows cross one edge of the column.
class EdgeModel {
public:
    // The edge runs from the row `first` to the row `last`; the rows `fitted` give the spacing.
    EdgeModel(const RowPositions& rows, int first, int last, const std::vector<int>& fitted, SegmentEnd end)
        : end_(end),
          origin_(rows[first].*end),
          direction_(Normalized(rows[last].*end - origin_)),
          distance_(Distances(rows, fitted), kMinExponentialRate) {}

    ZVPoint At(int row) const { return origin_ + direction_ * distance_(row); }
    // Measured along the edge only; a sideways offset does not count.
    float Error(const RowPositions& rows, int row) const { return std::abs(distance_(row) - Distance(rows[row])); }

private:
    static constexpr double kMinExponentialRate = 0.1;

    float Distance(const Segment& row) const { return Dot(row.*end_ - origin_, direction_); }

    std::vector<ZVPoint> Distances(const RowPositions& rows, const std::vector<int>& fitted) const {
        std::vector<ZVPoint> points;
        points.reserve(fitted.size());
        for (const int row : fitted)
            points.push_back({static_cast<float>(row), Distance(rows[row]), static_cast<float>(rows[row].symbolCount)});
        return points;
    }

    // The order of declaration matters: distance_ is initialised through Distance(), which reads
    // the three members above it.
    SegmentEnd end_;
    ZVPoint origin_;
    ZVPoint direction_;
    SmoothCurve distance_;
};

// Both edges drop the same rows, judged by the worse of their two errors. The axis still runs
// through the first and last measured rows, even if those are dropped from the fit.
std::pair<EdgeModel, EdgeModel> FitRowSpacing(const RowPositions& rows, const std::vector<int>& measured) {
    constexpr float kMaxError = 2;
    for (std::vector<int> fitted = measured;;) {
        const EdgeModel starts(rows, measured.front(), measured.back(), fitted, &Segment::start);
        const EdgeModel ends(rows, measured.front(), measured.back(), fitted, &Segment::end);
        const auto error = [&](int row) { return std::max(starts.Error(rows, row), ends.Error(rows, row)); };
        if (fitted.size() <= kMinMeasuredRows || !EraseWorst(fitted, kMaxError, error)) return {starts, ends};
    }
}

bool IsSane(ZVPoint p) {
    constexpr float kMaxCoordinate = 10000;
    // Both comparisons are false for NaN, so a degenerate fit is rejected too.
    return std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate;
}

}  // namespace

void FilterOutColumnResult(Symbols& symbols) {
    std::vector<ZVPoint> points;
    while (!symbols.empty()) {
        // Taken anew each round, as the front symbol may itself have been removed.
        const auto along = [origin = symbols.front().end](const Segment& s) { return Length(s.end - origin); };
        points.clear();
        for (const ZVPDFSymbolResult& symbol : symbols) points.push_back(Sample(along(symbol), symbol.rowNumber));
        const SmoothCurve rowAt(points);
        // Off by a whole row or more.
        constexpr float kMaxResidual = 1 - std::numeric_limits<float>::epsilon() / 2;
        if (!EraseWorst(symbols, kMaxResidual, [&](const auto& s) { return std::abs(rowAt(along(s)) - s.rowNumber); }))
            return;
    }
}

void FilterOutColumnResultByLine(Symbols& symbols, bool inverted) {
    constexpr float kMaxMeanDistance = 1.5f;
    // Goes first, so that symbols of the other polarity cannot pull the fitted edges.
    std::erase_if(symbols, [inverted](const ZVPDFSymbolResult& symbol) { return symbol.inverted != inverted; });
    while (const auto edges = FitColumnEdges(symbols)) {
        const auto distance = [&edges](const Segment& symbol) {
            return (edges->first.DistanceFromLine(symbol.start) + edges->second.DistanceFromLine(symbol.end)) / 2;
        };
        if (!EraseWorst(symbols, kMaxMeanDistance, distance)) return;
    }
}

RowPositions RowsPositionsFromColumnResult(const Symbols& symbols, int rowCount) {
    RowPositions rows = MeasuredRows(symbols, rowCount);
    std::vector<int> measured;
    for (int i = 0; i < std::ssize(rows); ++i)
        if (rows[i].symbolCount > 0) measured.push_back(i);
    if (measured.size() < kMinMeasuredRows) return {};

    const auto [starts, ends] = FitRowSpacing(rows, measured);
    for (int i = 0; i < rowCount; ++i) {
        // Measured rows are overwritten as well, but symbolCount stays 0 for rows that were not
        // read, which callers use to tell them apart.
        rows[i].start = starts.At(i);
        rows[i].end = ends.At(i);
        if (!IsSane(rows[i].start) || !IsSane(rows[i].end)) return {};
        // On a tie the lower row wins: with rows 2, 5 and 9 measured, row 7 takes its threshold
        // from 5.
        const int nearest = std::ranges::min(measured, {}, [i](int row) { return std::abs(row - i); });
        rows[i].threshold = rows[nearest].threshold;
    }
    return rows;
}

}  // namespace NSZentrova::pdf417
