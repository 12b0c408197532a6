#include "pdf417/detector/standard_detector.h"

#include <algorithm>
#include <utility>

#include "foundation/transform.h"
#include "pdf417/detector/codeword_grid.h"
#include "pdf417/detector/column_scan.h"
#include "pdf417/detector/row_positions.h"
#include "pdf417/outliers.h"

namespace NSZentrova::pdf417 {
namespace {

// How many columns from either end of the candidate are tried.
constexpr int kStartStopLineCount = 6;
constexpr int kIndicatorLineCount = 7;

// The rows from the first to the last whose indicator was read.
int PopulatedSpan(const RowPositions& rows) {
    const auto wasRead = [](const ZVPDFRowPosition& row) { return row.symbolCount > 0; };
    const auto first = std::ranges::find_if(rows, wasRead);
    const auto pastLast = std::find_if(rows.rbegin(), rows.rend(), wasRead).base();
    return static_cast<int>(std::max<std::ptrdiff_t>(0, pastLast - first));
}

// The edges on which all the symbols lie, less a few strays.
std::optional<ColumnEdges> FitEdgesClosely(Symbols symbols) {
    constexpr size_t kMinSymbols = 4;
    constexpr float kMaxDistance = 2;
    while (symbols.size() >= kMinSymbols) {
        const auto edges = FitColumnEdges(symbols);
        const auto distance = [&edges](const Segment& symbol) {
            return std::max(edges->first.DistanceFromLine(symbol.start), edges->second.DistanceFromLine(symbol.end));
        };
        if (!edges || !EraseWorst(symbols, kMaxDistance, distance)) return edges;
    }
    return std::nullopt;
}

class StandardDetector {
public:
    StandardDetector(PDFContainer& container, ZVPDFPreLocation& preLocation)
        : container_(container),
          preLocation_(preLocation),
          effort_(EffortAt(container.speed)),
          left_{ZVPDFSymbolType::kLeftIndicator, preLocation.startPatternLine, preLocation.leftIndicatorLine,
                container.leftRowPositions},
          right_{ZVPDFSymbolType::kRightIndicator, preLocation.stopPatternLine, preLocation.rightIndicatorLine,
                 container.rightRowPositions} {}

    bool Detect() {
        container_.microVersion = nullptr;
        for (IndicatorSide* side : {&left_, &right_}) {
            side->guardLine = side->line = std::nullopt;
            side->rows.clear();
        }
        const auto isLate = [this] { return container_.deadline.Passed(); };
        FindGuards();
        FindIndicators();
        if (isLate()) return false;
        LocateRows(left_);
        if (isLate()) return false;
        LocateRows(right_);
        if (!left_.line && !right_.line) return false;
        if (isLate() || !RespaceDataColumns() || !CompleteRows()) return false;
        container_.corners = Corners();
        return GetCodewords(container_, preLocation_, GridPass::kFirst) && !isLate();
    }

private:
    // A row indicator column and the start or stop pattern outside it.
    struct IndicatorSide {
        ZVPDFSymbolType type;
        std::optional<int>& guardLine;
        std::optional<int>& line;
        RowPositions& rows;
        std::optional<ZVPDFColumnResult> column;
        bool outvoted = false;  // the other side tells another size, and was read better
    };

    struct FoundColumn {
        int line;
        ZVPDFColumnResult column;
    };

    // The first column of the kind among `tries` from `line` on, going by `step`.
    std::optional<FoundColumn> Search(int line, int step, int tries, const ColumnQuery& query) const {
        for (int i = 0; i < tries; ++i, line += step)
            if (auto column = CheckColumnForType(container_, preLocation_, line, query))
                return FoundColumn{line, std::move(*column)};
        return std::nullopt;
    }

    int LastColumn() const { return preLocation_.LineCount() - 2; }

    void FindGuards() {
        auto start = Search(0, +1, kStartStopLineCount, {ZVPDFSymbolType::kStart, effort_.guardScans});
        if (!start) start = FindStartAmongDoubledLines();
        if (start) {
            left_.guardLine = start->line;
            inverted_ = start->column.inverted;
        }
        const ColumnQuery query{ZVPDFSymbolType::kStop, effort_.guardScans, inverted_};
        if (const auto stop = Search(LastColumn(), -1, kStartStopLineCount, query)) {
            right_.guardLine = stop->line;
            inverted_ = stop->column.inverted;
        }
    }

    // Codewords that repeat down a column have long edges inside it, which can give two lines for every column.
    std::optional<FoundColumn> FindStartAmongDoubledLines() {
        constexpr float kMinHitRatio = 0.3f;
        constexpr float kWidthTolerance = 0.3f;
        const ColumnQuery query{
            .type = ZVPDFSymbolType::kStart, .scanCount = effort_.guardScans, .wideExtension = true};
        auto start = Search(0, +1, kStartStopLineCount, query);
        if (!start || start->column.hitRatio < kMinHitRatio) return std::nullopt;

        std::vector<Segment>& lines = preLocation_.columnLines;
        const float spacing = Length(lines[start->line + 1].Middle() - lines[start->line].Middle());
        if (std::abs(ZVPositiveDeviation(spacing, start->column.averageSymbolWidth) - 2) >= kWidthTolerance)
            return std::nullopt;
        for (int line = start->line + 1; line < preLocation_.LineCount(); ++line) lines.erase(lines.begin() + line);
        return start;
    }

    // An indicator column reads as either kind. A search without a guard to go by therefore stays clear of the one
    // beside the other guard, which on a narrow symbol it would reach.
    void FindIndicator(IndicatorSide& side, const IndicatorSide& other, int outermostLine, int inwards) {
        const ColumnQuery query{side.type, effort_.indicatorScans, inverted_};
        const int room = other.guardLine ? (*other.guardLine - outermostLine) * inwards - 2 : kIndicatorLineCount;
        auto found = side.guardLine ? Search(*side.guardLine + inwards, inwards, 1, query)
                                    : Search(outermostLine, inwards, std::min(room, kIndicatorLineCount), query);
        if (!found) return;
        inverted_ = found->column.inverted;
        side.line = found->line;
        side.column = std::move(found->column);
    }

    void FindIndicators() {
        FindIndicator(left_, right_, 0, +1);
        FindIndicator(right_, left_, LastColumn(), -1);
        if (!left_.column || !right_.column || left_.column->parameters == right_.column->parameters) return;
        IndicatorSide& weaker = left_.column->hitRatio <= right_.column->hitRatio ? left_ : right_;
        weaker.outvoted = true;
        if (!weaker.guardLine) weaker.column.reset();  // nothing says that it is an indicator column at all
    }

    bool MoveLines(int line, const std::optional<ColumnEdges>& edges) {
        if (!edges) return false;
        preLocation_.columnLines[line] = preLocation_.boundary.Clip(edges->first);
        preLocation_.columnLines[line + 1] = preLocation_.boundary.Clip(edges->second);
        return true;
    }

    bool CorrectColumnLinesByIndicators(int line, const ZVPDFColumnResult& column) {
        return MoveLines(line, FitEdgesClosely(column.symbols));
    }

    // The column's symbols in rising order of rows, from several scan lines for each row.
    Symbols Rescan(ZVPDFSymbolType type, int line, const IndicatorParameters& parameters) const {
        for (const int density : {1, 2}) {
            const ColumnQuery query{.type = type,
                                    .scanCount = density * parameters.Rows() * effort_.rescansPerRow,
                                    .inverted = inverted_,
                                    .restrictions = parameters};
            auto column = CheckColumnForType(container_, preLocation_, line, query);
            if (!column) continue;
            if (column->rowsDescend) std::ranges::reverse(column->symbols);
            return std::move(column->symbols);
        }
        return {};
    }

    // Gives the side its row positions and the container the symbol's size, or else takes the side's line away.
    void LocateRows(IndicatorSide& side) {
        constexpr size_t kMinSymbols = 5;
        const std::optional<int> line = std::exchange(side.line, std::nullopt);
        if (!line || !side.column || !CorrectColumnLinesByIndicators(*line, *side.column) || side.outvoted) return;
        const IndicatorParameters& parameters = side.column->parameters;
        Symbols symbols = Rescan(side.type, *line, parameters);
        if (symbols.size() < kMinSymbols) return;
        FilterOutColumnResult(symbols);
        side.rows = RowsPositionsFromColumnResult(symbols, parameters.Rows());
        if (side.rows.empty()) return;

        side.line = line;
        MoveLines(*line, FitColumnEdges(symbols));
        container_.rowCount = parameters.Rows();
        container_.columnCount = parameters.columnsMinusOne + 1;
        container_.checkCount = 2 << parameters.ecLevel;
        container_.inverted = inverted_.value_or(false);
    }

    bool RespaceDataColumns() {
        const bool disputed = left_.column && right_.column &&
                              left_.column->parameters.columnsMinusOne != right_.column->parameters.columnsMinusOne;
        if (disputed || container_.columnCount < 2) return true;
        for (const IndicatorSide* side : {&left_, &right_}) {
            RowPositions read = side->rows;
            std::erase_if(read, [](const ZVPDFRowPosition& row) { return row.symbolCount == 0; });
            if (side->line) MoveLines(*side->line, FitColumnEdges(read));
        }
        return ZVRecalculateLines(preLocation_, container_.columnCount + 3);
    }

    // A side that was not read, or only over a few rows, takes its rows from the other.
    bool CompleteRows() {
        constexpr int kMaxSpanRatio = 3;
        const int leftSpan = PopulatedSpan(left_.rows);
        const int rightSpan = PopulatedSpan(right_.rows);
        const int linesBetween = container_.columnCount + 1;
        if (leftSpan > kMaxSpanRatio * rightSpan) return DeriveRows(right_, left_, linesBetween);
        if (rightSpan > kMaxSpanRatio * leftSpan) return DeriveRows(left_, right_, -linesBetween);
        return true;
    }

    // Spreads the rows along the side's lines in the proportions that they have on the source side.
    bool DeriveRows(IndicatorSide& side, const IndicatorSide& source, int linesFromSource) {
        if (!source.line || !source.column) return false;
        const int line = side.line.value_or(*source.line + linesFromSource);
        const float height = Length(source.rows.back().start - source.rows.front().start);
        if (!preLocation_.HasColumn(line) || !(height > 0)) return false;
        side.line = line;

        const Segment& first = preLocation_.columnLines[line];
        const Segment& second = preLocation_.columnLines[line + 1];
        const ZVPoint origin = (source.column->rowsDescend ? source.rows.back() : source.rows.front()).start;
        side.rows.clear();
        for (const ZVPDFRowPosition& row : source.rows) {
            const float share = Length(row.start - origin) / height;
            side.rows.push_back({Across(first, second, share), row.threshold});
        }
        return true;
    }

    // Around the whole symbol: its rows, its indicator columns, the start pattern, which every symbol has, and the
    // stop pattern with its closing bar where it was seen. A compact symbol, with neither a right indicator nor a
    // stop pattern, is then enclosed by the place where they would be.
    ZVQuad Corners() const {
        constexpr float kStopModules = kCodewordModules + 1;
        const auto width = static_cast<float>(kCodewordModules * (container_.columnCount + 2));
        const auto height = static_cast<float>(container_.rowCount);
        const auto toImage = quadrilateralToQuadrilateral(
            ZVRect{0, 0, width, height}.Corners(),
            {left_.rows.front().start, right_.rows.front().end, right_.rows.back().end, left_.rows.back().start});
        constexpr float before = kCodewordModules;
        const float after = right_.guardLine ? kStopModules : 0;
        return toImage(ZVRect{-before, -0.5f, before + width + after, height + 1}.Corners());
    }

    PDFContainer& container_;
    ZVPDFPreLocation& preLocation_;
    Effort effort_;
    IndicatorSide left_, right_;
    std::optional<bool> inverted_;  // the polarity of the last column found
};

}  // namespace

bool DetectByPrelocation(PDFContainer& container, ZVPDFPreLocation& preLocation) {
    return StandardDetector(container, preLocation).Detect();
}

}  // namespace NSZentrova::pdf417
