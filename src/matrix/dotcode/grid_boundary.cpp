/*
 * Finds the rectangle of grid cells that a symbol fills and carries it over to the image; the grid
 * itself is only read. GetDataGridBoundary boxes the good cells and has Trimming move the edges
 * inward: Classify judges one line of cells, Pass walks an edge over such lines, and Trim repeats
 * the passes until the box holds still. GridOutline then fits a transform to four examined cells
 * near the corners. GridOutlineFromSteps instead lays the corners out from one good cell with mean
 * steps, so it can answer where GridOutline gives none.
 */
#include "matrix/dotcode/grid_boundary.h"

#include <algorithm>
#include <array>

#include "foundation/transform.h"

namespace NSZentrova::dotcode {
namespace {

enum class Edge { kTop, kBottom, kLeft, kRight };

// Blank has no good cell; weak has some but fails a test in Classify; solid passes them all.
enum class Line { kBlank, kWeak, kSolid };

// The box only shrinks, while the other fields stay as first set, so that trimming cannot change
// which lines face the density test.
struct Trimming {
    const DotGrid& grid;
    CellRect box;
    bool wide;    // of the untrimmed box: its rows are longer than its columns
    bool tall;    // and the other way round
    int minSpan;  // from the first to the last row or column

    static bool IsRow(Edge edge) { return edge == Edge::kTop || edge == Edge::kBottom; }

    // A symbol's line has dots at half its positions, and its quiet zone none.
    Line Classify(Edge edge, int index, bool densityTest) const {
        constexpr int kMostUnexamined = 29;
        constexpr float kLeastDensity = 0.2f;
        const bool row = IsRow(edge);
        const int first = row ? box.left : box.top;
        const int last = row ? box.right : box.bottom;
        int good = 0, empty = 0, unexamined = 0;
        std::optional<int> parity;
        for (int along = first; along <= last; ++along) {
            const ZVPointInt cell = row ? ZVPointInt{along, index} : ZVPointInt{index, along};
            const CellState state = grid.State(cell);
            // The first examined cell fixes which positions can hold dots. On a row from column 90
            // to 110 whose first examined cell is at 93, just the ten odd columns are checked for
            // unexamined cells below.
            if (state != CellState::kUnexamined && !parity) parity = along & 1;
            good += state == CellState::kGood;
            empty += state == CellState::kEmpty;
        }
        if (!parity || good == 0) return Line::kBlank;
        for (int along = first; along <= last; ++along) {
            const ZVPointInt cell = row ? ZVPointInt{along, index} : ZVPointInt{index, along};
            unexamined += (along & 1) == *parity && !grid.IsExamined(cell);
        }
        const bool alongLongerSide = row ? wide : tall;
        // Three good, five empty and twelve unexamined cells give 3 / 20 = 0.15, below the limit,
        // so the line is weak. The division is sound because good is at least 1 here.
        const bool dense =
            !densityTest || !alongLongerSide || static_cast<float>(good) / (good + empty + unexamined) >= kLeastDensity;
        // Good cells beside unexamined ones, with no cell seen to be empty, do not make a line
        // solid, however many there are.
        const bool solid = unexamined <= kMostUnexamined && !(empty == 0 && unexamined > 0) && dense;
        return solid ? Line::kSolid : Line::kWeak;
    }

    // Returns a reference into the box, so Pass moves the edge itself by assigning to it.
    int& Side(Edge edge) {
        switch (edge) {
            case Edge::kTop: return box.top;
            case Edge::kBottom: return box.bottom;
            case Edge::kLeft: return box.left;
            case Edge::kRight: return box.right;
        }
        return box.top;
    }

    // Walks inward from an edge until enough solid lines follow one another, moving the edge past the lines that do
    // not belong. False when too little is left.
    bool Pass(Edge edge, bool densityTest) {
        constexpr int kSolidRun = 4;
        constexpr int kMostBlanks = 3;
        const bool inward = edge == Edge::kTop || edge == Edge::kLeft;
        // A single solid line settles the right edge, while the others need four.
        const int settledAfter = edge == Edge::kRight ? 1 : kSolidRun;
        // Blank lines are tolerated only among the lines that run along the shorter side; a box
        // with equal spans tolerates none.
        const bool shorterLines = IsRow(edge) ? tall && !wide : wide && !tall;
        int& side = Side(edge);
        const int far = IsRow(edge) ? (inward ? box.bottom : box.top) : (inward ? box.right : box.left);
        int solidRun = 0;
        int blanks = 0;
        // With rows 90 and 91 solid and 92 weak, the top moves to 93 and the count starts again;
        // if 93 to 96 are solid, the walk stops with the top at 93.
        for (int index = side; inward ? index <= far : index >= far; index += inward ? 1 : -1) {
            const Line line = Classify(edge, index, densityTest);
            if (line == Line::kSolid) {
                blanks = 0;
                if (++solidRun == settledAfter) break;
                continue;
            }
            // The edge line itself is never let off, since index equals side there. A tolerated
            // blank does not reset the solid run, but a fourth blank in a row falls through and is
            // cut together with all lines before it.
            if (line == Line::kBlank && index != side && blanks < kMostBlanks && shorterLines) {
                ++blanks;
                continue;
            }
            side = index + (inward ? 1 : -1);
            solidRun = 0;
            blanks = 0;
        }
        // When every line was cut, the edge has passed the opposite one and the span is -1, which
        // fails too.
        const int span = IsRow(edge) ? box.bottom - box.top : box.right - box.left;
        return span >= minSpan;
    }

    // Repeats the passes over some edges, without and then with the density test, until they trim nothing.
    bool Trim(std::span<const Edge> edges) {
        // Moving one edge shortens the lines that the other edges are judged by, so their verdicts
        // may change and the passes start over. It ends because each repeat needs a smaller box,
        // and one below minSpan returns false.
        for (;;) {
            const CellRect before = box;
            for (const bool densityTest : {false, true})
                for (const Edge edge : edges)
                    if (!Pass(edge, densityTest)) return false;
            if (box == before) return true;
        }
    }
};

}  // namespace

CellRect GetDataGridBoundary(const DotGrid& grid, bool trim) {
    constexpr int kCycles = 3;
    const CellRect& bounds = grid.Bounds();
    CellRect box;
    for (int row = bounds.top; row <= bounds.bottom; ++row)
        for (int column = bounds.left; column <= bounds.right; ++column)
            if (grid.IsGood({column, row})) box.Expand({column, row});
    if (!trim || box.Empty()) return box;

    const int widthSpan = box.right - box.left;
    const int heightSpan = box.bottom - box.top;
    // Spans count steps, not lines: a span of 4 is five rows or columns. A default CellRect has
    // width 0, which callers read as nothing found.
    if (widthSpan < 4 || heightSpan < 4) return {};
    Trimming trimming{grid, box, widthSpan > heightSpan, heightSpan > widthSpan,
                      widthSpan == 4 || heightSpan == 4 ? 4 : 5};
    using enum Edge;
    constexpr std::array kAcross{kTop, kBottom};
    constexpr std::array kAlong{kLeft, kRight};
    constexpr std::array kAll{kTop, kBottom, kLeft, kRight};
    // The longer edges go first, so that the lines across them are judged without the rows or
    // columns already cut. On equal spans these are the top and bottom.
    const std::span<const Edge> longerSides = widthSpan >= heightSpan ? std::span(kAcross) : std::span(kAlong);
    for (int cycle = 0; cycle < kCycles; ++cycle)
        if (!trimming.Trim(longerSides) || !trimming.Trim(kAll)) return {};
    return trimming.box;
}

namespace {

// The examined cell nearest to a corner of the box, searched in L-shaped layers from the corner inward.
std::optional<ZVPointInt> NearestExamined(const DotGrid& grid, const CellRect& box, ZVPointInt corner, ZVPointInt in) {
    // The longer side gives enough layers to reach every cell of the box; Contains drops the cells
    // that overshoot the shorter side.
    const int layers = std::max(box.Width(), box.Height());
    for (int d = 0; d < layers; ++d) {
        // From corner (10, 20) with inward (1, 1), layer 2 visits (12, 22), (12, 21), (12, 20),
        // then (11, 22) and (10, 22).
        const ZVPointInt diagonal = corner + ZVPointInt{in.x * d, in.y * d};
        // Along the diagonal cell's column toward the corner's row, then along its row toward the corner's column.
        for (int i = 0; i <= d; ++i)
            if (const ZVPointInt cell = diagonal - ZVPointInt{0, in.y * i}; box.Contains(cell) && grid.IsExamined(cell))
                return cell;
        for (int i = 1; i <= d; ++i)
            if (const ZVPointInt cell = diagonal - ZVPointInt{in.x * i, 0}; box.Contains(cell) && grid.IsExamined(cell))
                return cell;
    }
    return std::nullopt;
}

// Cell coordinates name the middles of cells, so the outline lies half a cell further out: columns
// 90 to 110 span 89.5 to 110.5.
ZVQuad CellCorners(const CellRect& box) {
    return ZVRect{box.left - 0.5f, box.top - 0.5f, static_cast<float>(box.Width()), static_cast<float>(box.Height())}
        .Corners();
}

}  // namespace

std::optional<ZVQuad> GridOutline(const DotGrid& grid, const CellRect& box) {
    constexpr int kLeastSpan = 4;
    if (box.Width() <= kLeastSpan || box.Height() <= kLeastSpan) return std::nullopt;
    // Clockwise from the top left, each with the direction that leads into the box; CellCorners
    // must list its corners in the same order as the caller expects of an outline.
    const std::array<std::pair<ZVPointInt, ZVPointInt>, 4> corners{{{{box.left, box.top}, {1, 1}},
                                                                    {{box.right, box.top}, {-1, 1}},
                                                                    {{box.right, box.bottom}, {-1, -1}},
                                                                    {{box.left, box.bottom}, {1, -1}}}};
    std::array<ZVPointInt, 4> cells;
    for (size_t k = 0; k < cells.size(); ++k) {
        const auto cell = NearestExamined(grid, box, corners[k].first, corners[k].second);
        // The transform needs four different cells, so a cell already taken by an earlier corner
        // ends the attempt.
        if (!cell || std::find(cells.begin(), cells.begin() + k, *cell) != cells.begin() + k) return std::nullopt;
        cells[k] = *cell;
    }
    ZVQuad inGrid, inImage;
    for (size_t k = 0; k < cells.size(); ++k) {
        inGrid[k] = ToPoint(cells[k]);
        // An empty cell will do here, since its record holds the dot's predicted position.
        inImage[k] = grid.Cell(cells[k]).dot.centre;
    }
    const TransformationMatrix toImage = quadrilateralToQuadrilateral(inGrid, inImage);
    if (toImage.IsDegenerate()) return std::nullopt;
    // The four cells may lie inside the box; the transform extends their positions to its true
    // corners.
    return toImage(CellCorners(box));
}

std::optional<ZVQuad> GridOutlineFromSteps(const DotGrid& grid, const CellRect& box) {
    // The mean steps between diagonal neighbours, taken from the good cell nearest to the middle.
    ZVPoint sum1, sum2;
    int count1 = 0, count2 = 0;
    std::optional<ZVPointInt> middle;
    const ZVPoint centre = ToPoint({box.left + box.right, box.top + box.bottom}) / 2;
    for (int row = box.top; row <= box.bottom; ++row)
        for (int column = box.left; column <= box.right; ++column) {
            const ZVPointInt cell{column, row};
            if (!grid.IsGood(cell)) continue;
            // Of equally near cells the first is kept. This cell anchors the outline, and being
            // central it keeps the error of the mean steps small at the corners.
            if (!middle || Length(ToPoint(cell) - centre) < Length(ToPoint(*middle) - centre)) middle = cell;
            const ZVPoint at = grid.Cell(cell).dot.centre;
            if (grid.IsGood(cell + ZVPointInt{1, 1})) {
                sum1 += grid.Cell(cell + ZVPointInt{1, 1}).dot.centre - at;
                ++count1;
            }
            if (grid.IsGood(cell + ZVPointInt{-1, 1})) {
                sum2 += grid.Cell(cell + ZVPointInt{-1, 1}).dot.centre - at;
                ++count2;
            }
        }
    if (!middle) return std::nullopt;
    const GridCell& anchor = grid.Cell(*middle);
    // Without any good pair in a direction, the step recorded with the anchor stands in, which
    // also avoids dividing by zero.
    const ZVPoint delta1 = count1 > 0 ? sum1 / static_cast<float>(count1) : anchor.delta1;
    const ZVPoint delta2 = count2 > 0 ? sum2 / static_cast<float>(count2) : anchor.delta2;
    // One diagonal step leads (1, 1) and the other (-1, 1) cells. With steps (6, 6) and (-6, 6) a
    // column is (6, 0) and a row (0, 6).
    const ZVPoint columnStep = (delta1 - delta2) / 2;
    const ZVPoint rowStep = (delta1 + delta2) / 2;
    ZVQuad outline = CellCorners(box);
    for (ZVPoint& corner : outline) {
        // Offsets are in cells and may be halves: 3.5 columns right and 2.5 rows up becomes (21,
        // -15) pixels with the steps above.
        const ZVPoint offset = corner - ToPoint(*middle);
        corner = anchor.dot.centre + columnStep * offset.x + rowStep * offset.y;
    }
    return outline;
}

}  // namespace NSZentrova::dotcode
