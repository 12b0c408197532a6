/*
 * Turns a located standard symbol into a square grid of grey levels by correcting one perspective
 * transform in steps. OutlineFit comes first and may replace the transform; TrackTimingPatterns
 * then measures rows and columns with the help of the transform it is given, and SampleGrid joins
 * both with the alignment patterns. Each step has a fallback: the transform passed in, no timing
 * points, or the nominal centre of a module. Timing points are looked up by module index, so their
 * lists must hold one point for each row or column of the symbol.
 */
#include "matrix/qr/detector/sampler.h"

#include <algorithm>
#include <limits>

#include "matrix/locator/tracking_points.h"
#include "matrix/qr/thresholds.h"

namespace NSZentrova::qr {
namespace {

// Speed picks the count: nine offsets reach 40 to either side of the symbol's threshold, thirteen
// reach 70.
constexpr ThresholdEffort kOutlineEffort{.countBySpeed = {9, 9, 9, 13}, .allForDirectPartMarks = true};
constexpr ThresholdEffort kTimingEffort{.countBySpeed = {5, 5, 9, 15}};

// Adds a finder's width of points at either end, at the mean spacing.
void ZVExpandLinePoints(std::vector<ZVPoint>& points) {
    // Needs at least two points, and takes the spacing before the list grows. In a symbol of 21
    // modules the 7 walked points become 21, so that a point's index is again its module.
    const ZVPoint spacing = (points.back() - points.front()) / (points.size() - 1);
    for (int i = 0; i < kFinderModules; ++i) {
        points.insert(points.begin(), points.front() - spacing);
        points.push_back(points.back() + spacing);
    }
    // SampleCell passes over points that are not valid, so walked and extrapolated ones alike are
    // marked for use.
    for (ZVPoint& point : points) point.valid = true;
}

// The timing pattern from the top-left finder to `end`, whose far end the transform puts at `expectedEnd`. Tracking it
// from the finders is best, the more of them it verifies; walking the line that the transform expects is worth as much
// as one finder. Empty on failure.
std::vector<ZVPoint> TrackTimingPattern(const QRContainer& symbol, const ZVFinder& end, const ZVFinder& third,
                                        ZVPoint expectedStart, ZVPoint expectedEnd) {
    constexpr float kWalkStep = 0.5f;
    // The modules strictly between the two finders, 7 in a symbol of 21.
    const int count = symbol.version->Dimension() - 2 * kFinderModules;
    std::vector<ZVPoint> best;
    // Below zero, so that a tracked line that verifies neither finder is still kept when nothing
    // better turns up.
    int bestMerit = -1;
    for (const int offset : kTimingEffort.Offsets(symbol.config)) {
        const int threshold = symbol.threshold + offset;
        if (auto tracked = ZVCommon2D::GetTrackingPoints(symbol.image, symbol.finders.topLeft.center, end.center,
                                                         third.center, threshold, count)) {
            // Each verified end counts one. Two cannot be bettered and end the search; on a tie
            // the earlier line stays.
            const int merit = tracked->front().valid + tracked->back().valid;
            if (merit == 2) return std::move(*tracked);
            if (merit <= bestMerit) continue;
            best = std::move(*tracked);
            bestMerit = merit;
        } else if (bestMerit < 1) {
            // Reached only while the best line is worth less than one finder, so a walk may
            // replace a line of merit 0 but not one of merit 1.
            auto walked = ZVCommon2D::GetTrackingPointsUniversal(symbol.image, expectedStart, expectedEnd, kWalkStep,
                                                                 count, threshold);
            // With a point too many or too few, points would be matched to the wrong modules.
            if (std::ssize(walked) != count) continue;
            ZVExpandLinePoints(walked);
            best = std::move(walked);
            bestMerit = 1;
        }
    }
    return best;
}

// Opposite corners as indices into the alignment grid.
struct GridRect {
    ZVPointInt first;
    ZVPointInt last;

    // Counted in cells, not corners: the rectangle from (0, 0) to (2, 1) has an area of 2.
    int Area() const { return (last.x - first.x) * (last.y - first.y); }
    bool Contains(ZVPointInt cell) const {
        // A cell is named by its top-left corner, so the right and bottom bounds are exclusive.
        return first.x <= cell.x && first.y <= cell.y && last.x > cell.x && last.y > cell.y;
    }
    // Clockwise from the top left. FindClosestRect and TransformOfRect pair corners by this index.
    std::array<ZVPointInt, 4> Corners() const { return {first, {last.x, first.y}, last, {first.x, last.y}}; }
};

// Every rectangle with a found pattern at each corner.
std::vector<GridRect> CompleteRects(const AlignmentGrid& grid, int count) {
    // The seven centres of the largest versions give 21 pairs of columns times 21 pairs of rows to
    // test. Version 1 has no centres and so no rectangle.
    std::vector<GridRect> rects;
    for (int left = 0; left < count; ++left)
        for (int top = 0; top < count; ++top)
            for (int right = left + 1; right < count; ++right)
                for (int bottom = top + 1; bottom < count; ++bottom)
                    if (grid[left][top] && grid[right][top] && grid[right][bottom] && grid[left][bottom])
                        rects.push_back({{left, top}, {right, bottom}});
    return rects;
}

// The rectangle whose corners are nearest to those of a cell, among those not much larger than it need be.
std::optional<GridRect> FindClosestRect(std::span<const GridRect> rects, ZVPointInt cell) {
    constexpr int kMaxAreaRatio = 4;
    int area = kMaxAlignmentCenters * kMaxAlignmentCenters;
    // The smallest rectangle around the cell sets the scale: if its area is 1, rectangles of more
    // than 4 cells are passed over.
    for (const GridRect& rect : rects)
        if (rect.Contains(cell)) area = std::min(area, rect.Area());

    const auto cellCorners = GridRect{cell, cell + ZVPointInt{1, 1}}.Corners();
    std::optional<GridRect> closest;
    float closestDistance = std::numeric_limits<float>::infinity();
    for (const GridRect& rect : rects) {
        if (rect.Area() > kMaxAreaRatio * area) continue;
        float distance = 0;
        // Measured in steps of the alignment grid. For cell (0, 0), the rectangle from (0, 0) to
        // (2, 1) is off by one at both right corners, which makes 2; the cell's own rectangle
        // scores 0.
        for (int k = 0; k < 4; ++k) distance += Length(ToPoint(rect.Corners()[k] - cellCorners[k]));
        if (distance >= closestDistance) continue;
        closest = rect;
        closestDistance = distance;
        // From here on the size limit follows the rectangle chosen last.
        area = rect.Area();
    }
    return closest;
}

// Where a crossing lies under a finder, the finder's centre stands in for the missing pattern.
TransformationMatrix TransformOfRect(const QRContainer& symbol, const AlignmentGrid& grid, const GridRect& rect) {
    const Version& version = *symbol.version;
    const auto finderCenter = [&](int index) {
        return index == 0 ? kFinderCenter : version.Dimension() - kFinderCenter;
    };
    ZVQuad modules;
    ZVQuad pixels;
    for (int k = 0; k < 4; ++k) {
        const auto [column, row] = rect.Corners()[k];
        // A finder's centre is not at the crossing itself, so the module coordinates and the pixel
        // must be replaced together.
        if (version.IsFinderCrossing(column, row)) {
            const ZVFindersQR& finders = symbol.finders;
            modules[k] = {finderCenter(column), finderCenter(row)};
            // No finder lies at the bottom right, so a column above 0 is enough to tell the
            // top-right one.
            pixels[k] = (column > 0 ? finders.topRight : (row > 0 ? finders.bottomLeft : finders.topLeft)).center;
        } else if (const auto& pattern = grid[column][row]) {
            modules[k] = ModuleCenter(version.alignmentPatternCenters[column], version.alignmentPatternCenters[row]);
            pixels[k] = pattern->center;
        }
    }
    return quadrilateralToQuadrilateral(modules, pixels);
}

// How far to follow the timing points: less where their error of a pixel or so is large beside a module, and less in a
// large symbol, most of which is far from them.
float TimingWeight(const QRContainer& symbol) {
    const int dimension = symbol.version->Dimension();
    // Modules of 4 pixels give a weight of 0.8 in a symbol of 41 modules but 0.2 in one of 101.
    const float perPixel = dimension < 50 ? 0.2f : (dimension <= 100 ? 0.1f : 0.05f);
    return std::min(symbol.moduleSize * perPixel, 1.f);
}

void SampleCell(const QRContainer& symbol, const TransformationMatrix& toImage,
                const std::optional<TimingPoints>& timing, ZVPointInt first, ZVPointInt end, ModuleGrid& grid) {
    // Timing points are image positions; the inverse brings them into module coordinates, where
    // they can be blended with nominal centres.
    const TransformationMatrix toModules = inverseMatix(toImage);
    const float weight = TimingWeight(symbol);
    const auto lineOf = [&](int index, std::vector<ZVPoint> TimingPoints::*points, float ZVPoint::*axis) {
        const float nominal = index + 0.5f;
        if (!timing || !((*timing).*points)[index].valid) return nominal;
        // At weight 0.5, a point that maps back to 10.9 moves column 10 from its nominal 10.5 to
        // 10.7. Only the coordinate across the line is used; the other merely tells where the
        // timing pattern runs.
        return std::lerp(nominal, toModules(((*timing).*points)[index]).*axis, weight);
    };
    // Indexed by the symbol's columns, not the cell's, so only the entries from `first.x` up to
    // `end.x` are filled.
    std::array<float, StandardDimension(kLastStandardVersion)> columns{};
    for (int x = first.x; x < end.x; ++x) columns[x] = lineOf(x, &TimingPoints::columns, &ZVPoint::x);
    for (int y = first.y; y < end.y; ++y) {
        const float row = lineOf(y, &TimingPoints::rows, &ZVPoint::y);
        for (int x = first.x; x < end.x; ++x) grid(x, y) = SampleGrey(symbol.image, toImage(ZVPoint{columns[x], row}));
    }
}

}  // namespace

namespace {

float MarginOf(const QRContainer& symbol) {
    // One module for version 1, about 8.4 for version 40 with its 177 modules.
    return static_cast<float>(symbol.version->Dimension()) / StandardDimension(1);
}

}  // namespace

// Members are initialised in the order of their declaration, and each quad is built from earlier
// ones: `square_` must precede `expected_`, and `around_` must precede `probes_`.
OutlineFit::OutlineFit(const QRContainer& symbol, const TransformationMatrix& toImage)
    : symbol_(symbol),
      square_(ModuleSquare(0, symbol.version->Dimension())),
      expected_(toImage(square_)),
      around_(toImage(ModuleSquare(-MarginOf(symbol), symbol.version->Dimension() + MarginOf(symbol)))),
      probes_(around_, symbol.image),
      best_(toImage) {
    constexpr float kMaxDisplacement = 0.08f;  // of a side, summed over the corners that have finders
    // Set before Fit, which takes it as the first value to beat. A side of 400 pixels allows 32 in
    // all.
    leastDisplacement_ = kMaxDisplacement * Length(expected_[2] - expected_[1]);
    Fit(kOutlineEffort.Offsets(symbol.config));
}

void OutlineFit::Fit(std::span<const int> offsets) {
    for (const int offset : offsets) {
        const auto outline = probes_.Align(symbol_.InkAt(symbol_.threshold + offset));
        if (!outline) continue;
        float displacement = 0;
        // Corner 2, the bottom right, has no finder to vouch for the expected position, so the
        // outline may move it freely.
        for (const int k : {0, 1, 3}) displacement += Length((*outline)[k] - expected_[k]);
        // If no outline gets under the limit, `best_` remains the transform passed in.
        if (displacement >= leastDisplacement_) continue;
        leastDisplacement_ = displacement;
        best_ = quadrilateralToQuadrilateral(square_, *outline);
    }
}

std::optional<TimingPoints> TrackTimingPatterns(const QRContainer& symbol, const TransformationMatrix& toImage) {
    const ZVFindersQR& finders = symbol.finders;
    // The row or column where the far finder begins, 14 in a symbol of 21. The expected line thus
    // runs between the facing rims of two finders.
    const int last = symbol.version->Dimension() - kFinderModules;
    const ZVPoint start = toImage(ModuleCenter(kTimingLine, kTimingLine));
    TimingPoints points;
    // Rows are measured down the vertical timing pattern, columns along the horizontal one. The
    // finder off the line is passed as the third.
    points.rows = TrackTimingPattern(symbol, finders.bottomLeft, finders.topRight, start,
                                     toImage(ModuleCenter(kTimingLine, last)));
    // SampleCell reads both lists, so one without the other is of no use.
    if (points.rows.empty()) return std::nullopt;
    points.columns = TrackTimingPattern(symbol, finders.topRight, finders.bottomLeft, start,
                                        toImage(ModuleCenter(last, kTimingLine)));
    if (points.columns.empty()) return std::nullopt;
    return points;
}

SampledSymbol SampleGrid(const QRContainer& symbol, const TransformationMatrix& toImage,
                         const AlignmentGrid& alignments, const std::optional<TimingPoints>& timing) {
    const Version& version = *symbol.version;
    const int dimension = version.Dimension();
    // Version 1 has no alignment centres and is sampled as a single cell.
    const int cells = std::max(1, version.alignmentPatternCount - 1);
    const auto cellEdge = [&](int index) {
        if (index == 0) return 0;
        // The outer cells reach to the symbol's edge, so that each module falls into exactly one
        // cell. Version 7, with centres 6, 22 and 38, has edges 0, 22 and 45.
        return index == cells ? dimension : version.alignmentPatternCenters[index];
    };
    const std::vector<GridRect> rects = CompleteRects(alignments, version.alignmentPatternCount);

    ModuleGrid grid(dimension, dimension);
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const auto rect = FindClosestRect(rects, {column, row});
            SampleCell(symbol, rect ? TransformOfRect(symbol, alignments, *rect) : toImage, timing,
                       {cellEdge(column), cellEdge(row)}, {cellEdge(column + 1), cellEdge(row + 1)}, grid);
        }
    }
    // The reported position comes from the transform of the whole symbol, not from those of the
    // cells.
    return {version, std::move(grid), toImage(ModuleSquare(0, dimension))};
}

}  // namespace NSZentrova::qr
