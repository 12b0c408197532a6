#include "pdf417/detector/codeword_grid.h"

#include <algorithm>
#include <array>

#include "imaging/scan_line.h"
#include "pdf417/detector/symbol_patterns.h"
#include "pdf417/outliers.h"

namespace NSZentrova::pdf417 {
namespace {

constexpr float kFullConfidence = 10;
constexpr float kSettledConfidence = 9.5f;  // above it a cell is not read again
constexpr float kMinConfidence = 7;

// The line on which a data column begins.
int FirstLineOf(int column, const PDFContainer& container, const ZVPDFPreLocation& preLocation) {
    const bool afterCentre = container.microVersion && container.microVersion->IsAfterCentreRap(column);
    return preLocation.leftIndicatorLine.value_or(0) + 1 + column + (afterCentre ? 1 : 0);
}

struct Reading {
    ZVPDFCodeword codeword;
    int rowShift = 0;  // by its cluster it belongs to the row above (-1), this row or the row below (+1)
};

class GridReader {
public:
    GridReader(PDFContainer& container, const ZVPDFPreLocation& preLocation, GridPass pass)
        : container_(container), preLocation_(preLocation), aligned_(pass == GridPass::kAligned) {}

    // Scans along the middle of the row, then on alternate sides of it, until every cell is settled.
    void ReadRow(int row) {
        const int scans = EffortAt(container_.speed).codewordScans;
        for (int i = 0; i < scans && !IsSettled(row); ++i) {
            const int steps = (i + 1) / 2;
            ReadLine(row, PathOf(row, static_cast<float>(i % 2 ? -steps : steps) / scans));
        }
    }

private:
    struct OpenCell {
        int column;
        Segment span;  // where the scan line crosses it
    };

    bool IsSettled(int row, int column) { return container_.Cell(row, column).confidence > kSettledConfidence; }

    bool IsSettled(int row) {
        for (int column = 0; column < container_.columnCount; ++column)
            if (!IsSettled(row, column)) return false;
        return true;
    }

    // From one side to the other, `offset` row heights from the middle of the row.
    Segment PathOf(int row, float offset) const {
        const int neighbour = row + 1 < container_.rowCount ? row + 1 : row - 1;
        const Segment left = Lerp(container_.leftRowPositions[row], container_.leftRowPositions[neighbour], -offset);
        const Segment right = Lerp(container_.rightRowPositions[row], container_.rightRowPositions[neighbour], -offset);
        return container_.microVersion ? Segment{left.start, right.end} : Segment{left.end, right.start};
    }

    void ReadLine(int row, const Segment& path) {
        constexpr float kOverhangPixels = 3;
        constexpr float kSampleStep = 0.5f;
        constexpr std::array kThresholdOffsets{-32, -16, 0, 16, 32};

        FindOpenCells(row, path);
        const Segment sampled = path.Lengthened(kOverhangPixels);
        line_.Construct(container_.image, sampled.start, sampled.end, kSampleStep);
        const int midGrey =
            (container_.leftRowPositions[row].threshold + container_.rightRowPositions[row].threshold) / 2;
        for (const int offset : kThresholdOffsets) {
            if (open_.empty()) return;
            if (line_.GetElementsByThreshold(midGrey + offset) < kCodewordElements) continue;
            for (const OpenCell& cell : open_) Store(GetCodewordFromLine(row, cell), row, cell.column);
            std::erase_if(open_, [&](const OpenCell& cell) { return IsSettled(row, cell.column); });
        }
    }

    void FindOpenCells(int row, const Segment& path) {
        open_.clear();
        for (int column = 0; column < container_.columnCount; ++column) {
            const int line = FirstLineOf(column, container_, preLocation_);
            if (IsSettled(row, column) || !preLocation_.HasColumn(line)) continue;
            const std::vector<Segment>& lines = preLocation_.columnLines;
            open_.push_back({column, {path.Meet(lines[line]), path.Meet(lines[line + 1])}});
        }
    }

    // The best codeword among those that begin with the last bars before the cell or with the first in it.
    Reading GetCodewordFromLine(int row, const OpenCell& open) const {
        const Segment& cell = open.span;
        const LineElements& elements = line_.elements();
        const float width = cell.Length();
        int firstInside = std::max(1, elements.ClosestRun(cell.start) - 1);
        if (elements.IsDark(firstInside) == container_.inverted) ++firstInside;
        while (firstInside < elements.count() && Length(elements.Point(firstInside) - cell.end) >= width)
            firstInside += 2;

        // In modules: how far a codeword may start from where the grid expects it.
        constexpr float kAlignedReach = 1.5f;
        constexpr float kUnalignedReach = 4;
        const float reach = (aligned_ ? kAlignedReach : kUnalignedReach) * width / kCodewordModules;
        Reading best;
        bool reached = false;
        for (int first = firstInside - 4; first <= firstInside; first += 2) {
            if (first < 1 || first + kCodewordElements > elements.count()) continue;
            reached = reached || Length(elements.Point(first) - cell.start) <= reach;
            if (!reached) continue;
            const Reading reading = ReadAt(first, row, open);
            if (reading.codeword.confidence > best.codeword.confidence) best = reading;
        }
        return best;
    }

    Reading ReadAt(int first, int row, const OpenCell& open) const {
        constexpr float kMaxEndMiss = 2;
        // A last space this long runs on into the paper beyond a symbol that ends without its right columns.
        constexpr float kEndlessSamples = 1000;
        const Segment& cell = open.span;
        const LineElements& elements = line_.elements();
        const int last = first + kCodewordElements - 1;
        const Segment found{elements.Point(first), elements.Point(last + 1)};
        const float startMiss = Length(found.start - cell.start);
        const float endMiss = Length(found.end - cell.end);

        std::array<float, kCodewordElements> widths;
        std::ranges::copy(elements.widths().subspan(first, kCodewordElements), widths.begin());
        // The last codeword of such a symbol is taken to be as wide as the one before it.
        if (widths.back() >= kEndlessSamples && first > kCodewordElements &&
            open.column == container_.columnCount - 1) {
            const ZVPoint start = elements.Point(first);
            const ZVPoint expectedEnd = start + (start - elements.Point(first - kCodewordElements));
            widths.back() = Length(elements.Point(last) - expectedEnd) / line_.step();
        }
        // The bar that ends the codeword may be damaged or missing; an aligned line stands in for it.
        if (aligned_ && endMiss > kMaxEndMiss) widths.back() = Length(cell.end - elements.Point(last)) / line_.step();
        const auto match = CheckSymbol(widths);
        if (!match) return {};

        const bool cutOff = last + 1 == elements.count();
        const float miss = aligned_ ? startMiss : (cutOff ? 0 : startMiss + endMiss);
        const int rowShift = (match->cluster - ClusterOf(row) + 4) % 3 - 1;
        const float cost = miss / 3 * kCodewordModules / cell.Length() + match->error + (rowShift != 0 ? 1 : 0);
        return {{found, match->codeword, kFullConfidence - cost}, rowShift};
    }

    int ClusterOf(int row) const {
        return (row + (container_.microVersion ? container_.microVersion->leftRap - 1 : 0)) % 3;
    }

    // A scan line that strays on a bent or skewed symbol still reads a codeword, only one of the next row.
    void Store(Reading reading, int row, int column) {
        if (reading.codeword.confidence <= (aligned_ ? kSettledConfidence : 0)) return;
        row += reading.rowShift;
        if (row < 0 || row >= container_.rowCount) return;
        if (reading.rowShift != 0) reading.codeword.confidence -= 1;
        ZVPDFCodeword& cell = container_.Cell(row, column);
        if (reading.codeword.confidence > cell.confidence) cell = reading.codeword;
    }

    PDFContainer& container_;
    const ZVPDFPreLocation& preLocation_;
    bool aligned_;
    ScanLine line_;
    std::vector<OpenCell> open_;
};

// Erases the cells of a column whose `end` is off their common edge, which is `known` or else fitted to them. Returns
// that edge when enough cells lie on it.
std::optional<Segment> AlignColumn(PDFContainer& container, int column, SegmentEnd end, float tolerance,
                                   const std::optional<Segment>& known) {
    constexpr size_t kMinCells = 5;
    std::vector<ZVPDFCodeword*> cells;
    for (int row = 0; row < container.rowCount; ++row)
        if (ZVPDFCodeword& cell = container.Cell(row, column); cell.value != kErasure) cells.push_back(&cell);

    std::vector<ZVPoint> points;
    while (cells.size() >= (known ? 1 : kMinCells)) {
        points.clear();
        for (const ZVPDFCodeword* cell : cells) points.push_back(cell->*end);
        const auto edge = known ? known : FitSegment(points);
        if (!edge) break;
        const auto distance = [&](const ZVPDFCodeword* cell) { return edge->DistanceFromLine(cell->*end); };
        const auto worst = std::ranges::max_element(cells, {}, distance);
        if (distance(*worst) <= tolerance) return edge;
        **worst = {};
        cells.erase(worst);
    }
    return std::nullopt;
}

}  // namespace

bool GetCodewords(PDFContainer& container, const ZVPDFPreLocation& preLocation, GridPass pass) {
    constexpr size_t kMinRows = 2;
    constexpr float kFarthest = 100000;  // pixels from the image
    const auto isNear = [](const ZVPDFRowPosition& row) {
        return std::abs(row.start.x) <= kFarthest && std::abs(row.end.x) <= kFarthest;
    };
    for (const RowPositions* rows : {&container.leftRowPositions, &container.rightRowPositions})
        if (rows->size() < kMinRows || std::ssize(*rows) != container.rowCount || !std::ranges::all_of(*rows, isNear))
            return false;
    if (pass == GridPass::kFirst) container.codewords.assign(container.rowCount * container.columnCount, {});
    GridReader reader(container, preLocation, pass);
    for (int row = 0; row < container.rowCount && !container.deadline.Passed(); ++row) reader.ReadRow(row);
    for (ZVPDFCodeword& cell : container.codewords)
        if (cell.confidence < kMinConfidence) cell = {};
    return true;
}

void FilterOutCodewordsAndAlignLines(PDFContainer& container, ZVPDFPreLocation& preLocation) {
    constexpr int kMinRows = 5;
    constexpr float kToleranceInColumns = 0.033f;
    if (container.rowCount < kMinRows) return;

    std::vector<Segment>& lines = preLocation.columnLines;
    std::vector<std::optional<Segment>> aligned(lines.size());
    for (const SegmentEnd end : {&Segment::start, &Segment::end}) {
        for (int column = 0; column < container.columnCount; ++column) {
            const int line = FirstLineOf(column, container, preLocation) + (end == &Segment::end ? 1 : 0);
            if (!preLocation.HasColumn(line)) continue;
            const float width = Length(lines[line + 1].Middle() - lines[line].Middle());
            aligned[line] = AlignColumn(container, column, end, kToleranceInColumns * width, aligned[line]);
            if (aligned[line]) lines[line] = preLocation.boundary.Clip(*aligned[line]);
        }
    }
}

}  // namespace NSZentrova::pdf417
