#include "matrix/datamatrix/detector/boundary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "matrix/datamatrix/detector/edge_modules.h"
#include "matrix/datamatrix/detector/grid_fit.h"
#include "matrix/datamatrix/version.h"
#include "matrix/locator/outline/edge_alignment.h"

namespace NSZentrova::datamatrix {
namespace {

bool IsInsideImage(const ZVQuad& quad, const ZVImage& image, int margin) {
    return std::all_of(quad.begin(), quad.end(), [&](ZVPoint p) { return ZVIsPointInsideImage(p, image, margin); });
}

// The first paper beyond a point in the ink, weighted by its distance. The point lies in the image.
std::optional<ZVPoint> WalkOutOfInk(const Ink& ink, ZVPoint from, ZVPoint outward, float maxDistance) {
    constexpr int kMargin = 3;
    if (!ink.AtPixel(NearestPixelInImage(from))) return std::nullopt;
    for (int distance = 1; distance < maxDistance; ++distance) {
        const ZVPoint p = from + outward * distance;
        if (!ZVIsPointInsideImage(p, ink.image, kMargin)) break;
        if (!ink.AtPixel(NearestPixelInImage(p))) return ZVPoint{p.x, p.y, static_cast<float>(distance)};
    }
    return std::nullopt;
}

// Pushes a side that cuts through the outer modules onto their outer edge, or leaves it where it is.
ZVLine ExpandLine(const ZVQuad& boundary, int side, const Ink& ink) {
    constexpr int kMinEdgePoints = 5;
    constexpr int kMinFittedPoints = 4;
    constexpr float kMaxEdgeError = 2;
    const ZVLine line{.start = boundary[side], .end = boundary[(side + 1) % 4]};
    const ZVPoint depth = boundary[side] - boundary[(side + 3) % 4];
    const ZVPoint outward = Normalized(depth);
    const ZVPoint step = Normalized(line.end - line.start);
    const float length = Length(line.end - line.start);

    std::vector<ZVPoint> points;
    points.reserve(Truncate(length) + 1);
    for (int along = 0; along < length; ++along)
        if (const auto point = WalkOutOfInk(ink, line.start - outward + step * along, outward, Length(depth) / 10))
            points.push_back(*point);
    if (std::ssize(points) < kMinEdgePoints) return line;
    return ZVLineFromPointsArrayWithCorrection(points, FitAxis::kWidest, kMinFittedPoints, kMaxEdgeError)
        .value_or(line);
}

// Whether a side of that many modules, give or take one, may be a clock side of some size. Sides are counted many
// times for every box, so the counts are listed once.
bool CanBeClockSide(int count) {
    static const std::vector<bool> clockCounts = [] {
        std::vector<bool> counts;
        for (const DMVersion& version : AllVersions())
            for (const int modules : {version.symbolRows, version.symbolColumns}) {
                counts.resize(std::max<size_t>(counts.size(), modules + 2));
                counts[modules - 1] = counts[modules] = counts[modules + 1] = true;
            }
        return counts;
    }();
    return count >= 0 && count < std::ssize(clockCounts) && clockCounts[count];
}

// The side opposite a clock side is solid or, where damage breaks it up, at least clearly different.
bool CanFaceClockSide(int count, int clockCount) {
    constexpr int kMaxSurplus = 24;
    return std::min(std::abs(clockCount - count), count) <= kMaxSurplus &&
           (10 * count <= 3 * clockCount || 2 * count >= 3 * clockCount);
}

// Of two opposite sides, the first may be a clock side.
bool MayBeClockSide(int count, int oppositeCount) {
    return CanBeClockSide(count) && CanFaceClockSide(oppositeCount, count);
}

// The modules on each side, `inset` pixels inside it; a side after one too short to count on has none. Every pair of
// adjacent sides holds side 0 or side 2, so where neither of those can be a clock side facing the other, as over
// texture, whose opposite sides are much alike, no pair has the counts of a size and the other two sides are not
// counted: none.
std::optional<std::array<int, 4>> CountSideModules(const ZVQuad& corners, const Ink& ink, int inset) {
    constexpr float kShortestSide = 20;  // pixels
    int countable = 4;
    for (int side = 0; side < 4 && countable == 4; ++side)
        if (Length(corners[(side + 3) % 4] - corners[side]) < kShortestSide) countable = side;
    const auto count = [&](int side) {
        if (side >= countable) return 0;
        const ZVPoint offset = Normalized(corners[(side + 3) % 4] - corners[side]) * inset;
        return static_cast<int>(
            GetModulesFromEdge(ink, corners[side] + offset, corners[(side + 1) % 4] + offset).size());
    };
    std::array<int, 4> counts{};
    counts[0] = count(0);
    counts[2] = count(2);
    if (!MayBeClockSide(counts[0], counts[2]) && !MayBeClockSide(counts[2], counts[0])) return std::nullopt;
    counts[1] = count(1);
    counts[3] = count(3);
    return counts;
}

// The symbol, if sides 0 and 1 are its clock sides.
std::optional<SymbolOutline> MatchClockSides(const ZVQuad& corners, const std::array<int, 4>& counts, bool inverted) {
    constexpr float kMaxAspectError = 1.5f;
    const DMVersion* version = VersionForDimensions(counts[0], counts[1], 1);
    if (version == nullptr || !CanFaceClockSide(counts[2], counts[0]) || !CanFaceClockSide(counts[3], counts[1]))
        return std::nullopt;
    const float aspect = ZVPositiveDeviation(Length(corners[1] - corners[0]), Length(corners[2] - corners[1]));
    if (ZVPositiveDeviation(aspect, ZVPositiveDeviation(version->symbolColumns, version->symbolRows)) > kMaxAspectError)
        return std::nullopt;
    const bool mirrored = counts[0] < counts[1];
    return SymbolOutline{.corners = corners,
                         .columns = mirrored ? version->symbolRows : version->symbolColumns,
                         .rows = mirrored ? version->symbolColumns : version->symbolRows,
                         .inverted = inverted,
                         .version = version};
}

// Counts modules ever deeper inside the sides until two adjacent sides have the counts of a known size.
std::optional<SymbolOutline> CorrectBoundaries(const Boundary2DResult& found, const Ink& ink) {
    constexpr int kDeepestInset = 8;
    const ZVQuad& boundary = found.boundary;
    if (!IsInsideImage(boundary, ink.image, 4)) return std::nullopt;
    auto corners = found.aligned
                       ? boundary
                       : ZVCommon2D::IntersectSides({ExpandLine(boundary, 0, ink), ExpandLine(boundary, 1, ink),
                                                     ExpandLine(boundary, 2, ink), ExpandLine(boundary, 3, ink)});
    if (!corners || !IsInsideImage(*corners, ink.image, 2)) return std::nullopt;

    for (int inset = 0; inset <= kDeepestInset; ++inset) {
        auto counts = CountSideModules(*corners, ink, inset);
        if (!counts) continue;
        for (int turn = 0; turn < 4; ++turn) {
            if (auto outline = MatchClockSides(*corners, *counts, ink.inverted)) return outline;
            std::rotate(corners->begin(), corners->begin() + 1, corners->end());
            std::rotate(counts->begin(), counts->begin() + 1, counts->end());
        }
    }
    return std::nullopt;
}

// Two of the modes for direct part marks start from a larger box, which does not stop in the gaps between dots.
float SearchPercent(const Config& config) {
    const int mode = config[DecoderType::kDatamatrix].dpmMode;
    return mode == 100001 || mode == 100002 ? 35 : 12;
}

// The direction of the first side of an outline, as the middle two of its four sides show it, each turned back by its
// quarter: a side fitted along a clock side is pulled aslant where the probes pass through its light modules.
float AngleOfSides(const ZVQuad& outline) {
    const ZVPoint first = outline[1] - outline[0];
    std::array<float, 4> turns{};
    for (int k = 0; k < 4; ++k) {
        ZVPoint side = outline[(k + 1) % 4] - outline[k];
        for (int quarter = 0; quarter < k; ++quarter) side = {side.y, -side.x};
        turns[k] = std::remainder(AngleOf(side) - AngleOf(first), 2 * kPi);
    }
    std::ranges::sort(turns);
    return AngleOf(first) + (turns[1] + turns[2]) / 2;
}

// A box grown at a region's angle where that is some degrees off, as the region finder gives it for small modules at
// the picture's edge, ends aslant of the symbol, and so do the sides fitted to it. Grown again at the angle that the
// fitted sides show, it lies much closer to the symbol's.
std::optional<SymbolOutline> OutlineTurnedToSides(const Config& config, const ZVImage& image, const ZVRegion& region,
                                                  const Boundary2DResult& found, const Ink& ink) {
    constexpr float kLeastTurn = 0.02f;  // radians
    ZVRegion turned = region;
    turned.angle = -AngleOfSides(found.boundary);
    if (std::abs(std::remainder(turned.angle - region.angle, 2 * kPi)) <= kLeastTurn) return std::nullopt;
    const auto again = ZVCommon2D::DetectBoundaries(config, image, turned, SearchPercent(config), ink.threshold,
                                                    ink.inverted ? Polarity::kLightOnDark : Polarity::kDarkOnLight);
    if (!again) return std::nullopt;
    return CorrectBoundaries(*again, ink);
}

}  // namespace

std::optional<SymbolOutline> DetectBoundaries(const Config& config, const ZVImage& image, const ZVRegion& region,
                                              int threshold, Polarity polarity, Deadline deadline) {
    const auto found = ZVCommon2D::DetectBoundaries(config, image, region, SearchPercent(config), threshold, polarity);
    if (!found || deadline.Passed()) return std::nullopt;
    const Ink ink{image, threshold, found->inverted};
    if (auto outline = CorrectBoundaries(*found, ink)) return outline;
    if (deadline.Passed()) return std::nullopt;
    if (found->aligned)
        if (auto outline = AnalyzeGrid(found->boundary, ink)) return outline;
    if (deadline.Passed()) return std::nullopt;
    if (found->aligned)
        if (auto outline = OutlineTurnedToSides(config, image, region, *found, ink)) return outline;
    if (deadline.Passed()) return std::nullopt;
    // The box stops where a side is clear of ink, which a long narrow symbol can leave in its middle when a box side
    // cuts through its solid edge. The region may still hold it closely.
    return CorrectBoundaries({.boundary = region.corners, .inverted = found->inverted}, ink);
}

}  // namespace NSZentrova::datamatrix
