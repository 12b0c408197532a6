#include "matrix/datamatrix/detector/timing.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "foundation/geometry.h"
#include "matrix/datamatrix/detector/edge_modules.h"

namespace NSZentrova::datamatrix {
namespace {

// A clock side runs from its ink end at the solid side to its paper end at the top-right corner.
struct ClockSide {
    ZVPoint first;  // the grid position of its first module
    ZVPoint along;  // a unit vector in the grid
    ZVPoint inward;
    int count;
    float overshoot;     // how many modules beyond the centre of the last one it is read
    float endTolerance;  // how many modules an end's centre may lie towards the middle
    float minMeasuredShare;
};

ClockSide TopSide(const SymbolOutline& outline) { return {{0, 0}, {1, 0}, {0, 1}, outline.columns, 1, 0.9f, 0}; }

ClockSide RightSide(const SymbolOutline& outline) {
    return {ToPoint({outline.columns - 1, outline.rows - 1}), {0, -1}, {-1, 0}, outline.rows, 0.5f, 0.7f, 0.5f};
}

// The module centres on the line `depth` modules inside the middle of a clock side, if it shows them all.
std::optional<std::vector<ZVPoint>> ReadClockLine(const ClockSide& side, float depth,
                                                  const TransformationMatrix& toImage, const Ink& ink) {
    constexpr float kEndMargin = 0.3f;
    const float last = side.count - 1;
    const auto at = [&](float position) { return toImage(side.first + side.along * position + side.inward * depth); };
    const auto liesBetween = [&](const EdgeModule& module, float from, float to) {
        return ZVPointDistanceFromLineSegment(module.center, at(from), at(to)) <= 1;
    };

    std::vector<EdgeModule> modules = GetModulesFromEdge(ink, at(-0.5f), at(last + side.overshoot));
    if (!modules.empty() && !modules.front().isInk) modules.erase(modules.begin());
    if (!modules.empty() && modules.back().isInk) modules.pop_back();
    std::erase_if(modules,
                  [&](const EdgeModule& module) { return !liesBetween(module, -kEndMargin, last + kEndMargin); });
    const auto measured = std::count_if(modules.begin(), modules.end(), [](const EdgeModule& m) { return m.measured; });
    if (std::ssize(modules) != side.count || measured < side.minMeasuredShare * side.count ||
        !liesBetween(modules.front(), -kEndMargin, side.endTolerance) ||
        !liesBetween(modules.back(), last - side.endTolerance, last + kEndMargin))
        return std::nullopt;

    std::vector<ZVPoint> centers(modules.size());
    std::transform(modules.begin(), modules.end(), centers.begin(), [](const EdgeModule& m) { return m.center; });
    return centers;
}

struct ClockReading {
    std::vector<ZVPoint> centers;  // empty when no line showed the clock
    float depth = 0.5f;            // of the innermost line that did
};

// Replaces the reading by that of the innermost line that shows the clock, if any does.
void ReadClockSide(const ClockSide& side, const TransformationMatrix& toImage, const Ink& ink, ClockReading& reading) {
    for (int tenths = 5; tenths >= -5; --tenths) {
        if (auto centers = ReadClockLine(side, tenths / 10.f, toImage, ink)) {
            reading = {std::move(*centers), tenths / 10.f};
            return;
        }
    }
}

}  // namespace

GridLines RefineByClockSides(const SymbolOutline& outline, const Ink& ink) {
    ClockReading top;
    ClockReading right;
    // A clock side is one module wide, so the depth to which it shows tells how far outside it the outline runs.
    const auto corrected = [&] {
        ZVQuad grid = GridCorners(outline.columns, outline.rows);
        grid[0].y = grid[1].y = -top.depth;
        grid[1].x = grid[2].x = outline.columns - 1 + right.depth;
        return quadrilateralToQuadrilateral(grid, outline.corners);
    };
    ReadClockSide(TopSide(outline), corrected(), ink, top);
    ReadClockSide(RightSide(outline), corrected(), ink, right);
    GridLines lines{.toImage = corrected()};
    ReadClockSide(TopSide(outline), lines.toImage, ink, top);
    ReadClockSide(RightSide(outline), lines.toImage, ink, right);
    if (top.centers.empty() || right.centers.empty()) return lines;

    const TransformationMatrix toGrid = inverseMatix(lines.toImage);
    for (const ZVPoint center : top.centers) lines.columns.push_back(toGrid(center).x);
    for (const ZVPoint center : right.centers) lines.rows.push_back(toGrid(center).y);
    std::reverse(lines.rows.begin(), lines.rows.end());
    return lines;
}

GridLines RegularLines(const SymbolOutline& outline) {
    GridLines lines{outline.GridToImage(), std::vector<float>(outline.columns), std::vector<float>(outline.rows)};
    std::iota(lines.columns.begin(), lines.columns.end(), 0.f);
    std::iota(lines.rows.begin(), lines.rows.end(), 0.f);
    return lines;
}

}  // namespace NSZentrova::datamatrix
