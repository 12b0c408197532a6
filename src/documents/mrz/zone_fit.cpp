#include "documents/mrz/zone_fit.h"

#include <algorithm>
#include <utility>

#include "documents/mrz/strip.h"
#include "foundation/fit.h"
#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

// The zone is looked at level and at one size, with room above and below.
constexpr int kZoneRows = 48;
constexpr int kMarginRows = 20;
constexpr int kViewRows = kZoneRows + 2 * kMarginRows;
constexpr int kSlices = 10;

// The top and bottom edge of the text, in rows of the view.
struct Extent {
    int top = 0;
    int bottom = 0;
};

// How much more each row of a slice looks like text than like paper, summed from the top. Only changes along the row
// count, so that the edge of the page and ruled lines do not.
std::array<float, kViewRows + 1> TextnessSums(const ZVImage& view, int firstColumn, int endColumn) {
    constexpr float kTextFrom = 0.3f;  // of the way from the quietest row to the busiest
    std::array<float, kViewRows> activity{};
    for (int y = 0; y < kViewRows; ++y)
        for (int x = firstColumn; x + 2 < endColumn; ++x) activity[y] += std::abs(view.At(x + 2, y) - view.At(x, y));
    const float quietest = std::ranges::min(activity);
    const float busiest = std::ranges::max(std::span(activity).subspan(kMarginRows, kZoneRows));
    std::array<float, kViewRows + 1> sums{};
    // Capped, so that bolder print beside the zone does not draw it away.
    for (int y = 0; y < kViewRows; ++y)
        sums[y + 1] = sums[y] + std::min(activity[y], busiest) - std::lerp(quietest, busiest, kTextFrom);
    return sums;
}

// Of all sets of evenly spaced bands, one for each line, the one that covers most text and least paper.
Extent BestBands(std::span<const float> textnessSums, int lines) {
    constexpr std::array kInkOverLeading{0.42f, 0.5f, 0.58f, 0.66f, 0.74f};
    Extent best{kMarginRows, kMarginRows + kZoneRows};
    float bestScore = 0;
    for (int top = 0; top < 2 * kMarginRows; ++top) {
        for (int bottom = std::max(kZoneRows, top + kZoneRows * 2 / 3); bottom <= kViewRows; ++bottom) {
            for (const float ink : kInkOverLeading) {
                const float leading = (bottom - top) / (lines - 1 + ink);
                float score = 0;
                for (int line = 0; line < lines; ++line)
                    score +=
                        textnessSums[Round(top + (line + ink) * leading)] - textnessSums[Round(top + line * leading)];
                if (score <= bestScore) continue;
                bestScore = score;
                best = {top, bottom};
            }
        }
    }
    return best;
}

// Slices with glare or a stamp in them are outvoted.
std::optional<ZVLine> EdgeThrough(std::vector<ZVPoint> points) {
    constexpr float kTolerance = 2;
    return ZVLineFromPointsArrayWithCorrection(points, FitAxis::kOverX, kSlices / 2, kTolerance);
}

// How far the characters' upright strokes lean to the right for each row down, in some columns of a level zone: at the
// right lean, the columns of ink and those between characters differ most from their neighbours.
float LeanOf(const ZVImage& view, int firstColumn, int endColumn) {
    constexpr float kLeanStep = 0.04f;
    constexpr int kMostSteps = 8;
    float best = 0;
    int64_t bestContrast = 0;
    std::vector<int> columns(endColumn - firstColumn);
    for (int step = -kMostSteps; step <= kMostSteps; ++step) {
        std::ranges::fill(columns, 0);
        for (int y = 0; y < view.height; ++y) {
            const int start = firstColumn + Round(step * kLeanStep * (y - view.height / 2.f));
            for (int i = 0; i < std::ssize(columns); ++i)
                columns[i] += view.At(std::clamp(start + i, 0, view.width - 1), y);
        }
        int64_t contrast = 0;
        for (std::size_t i = 2; i < columns.size(); ++i)
            contrast += int64_t{columns[i] - columns[i - 2]} * (columns[i] - columns[i - 2]);
        if (contrast <= bestContrast) continue;
        bestContrast = contrast;
        best = step * kLeanStep;
    }
    return best;
}

// Turns the ends of the zone parallel to the strokes next to them.
ZVQuad WithUprightEnds(const ZVImage& grey, const ZVQuad& zone, int width) {
    const auto toFrame = quadrilateralToQuadrilateral(ToRect({0, 0, width, kZoneRows}).Corners(), zone);
    const ZVImage view = Warp(grey, toFrame, width, kZoneRows);
    // Measured a quarter of the way in from each end.
    const float leftHalf = LeanOf(view, 0, width / 2);
    const float rightHalf = LeanOf(view, width / 2, width);
    const float left = std::lerp(leftHalf, rightHalf, -0.5f) * kZoneRows / 2;
    const float right = std::lerp(leftHalf, rightHalf, 1.5f) * kZoneRows / 2;
    return toFrame(ZVQuad{{-left, 0}, {width - right, 0}, {width + right, kZoneRows}, {left, kZoneRows}});
}

// A zone's top and bottom run nearly parallel even on a page tilted towards the camera. A zone fitted much higher at
// one end than at the other has an edge that followed security print or a line of the page beside it rather than the
// text: small print has too few rows of text to outweigh them.
bool HasEndsOfAZone(const ZVQuad& zone) {
    // Perspective makes one end of a zone up to about 1.3 times as high as the other in the pictures we read.
    constexpr float kMostHeightRatio = 1.5f;
    const float start = Length(zone[3] - zone[0]);
    const float end = Length(zone[2] - zone[1]);
    return std::max(start, end) <= kMostHeightRatio * std::min(start, end);
}

// Both edges turned about the middle of the zone to the mean of their slopes, where a fit of both with one slope would
// put them, as both are fitted through the same columns. The edge gone astray then takes the zone only half as far.
std::pair<ZVLine, ZVLine> WithCommonSlope(ZVLine top, ZVLine bottom, int width) {
    const float middle = width / 2.f;
    const float slope = (top.slope + bottom.slope) / 2;
    for (ZVLine* edge : {&top, &bottom}) {
        edge->intercept += (edge->slope - slope) * middle;
        edge->slope = slope;
    }
    return {top, bottom};
}

}  // namespace

ZVQuad FitZoneToText(const ZVImage& grey, const ZVQuad& box, int lines, Deadline deadline) {
    constexpr float kLongestView = 100;  // in heights
    const ZVQuad level = LongSideFirst(box);
    const float elongation = ZVPositiveDeviation(Length(level[1] - level[0]), Length(level[3] - level[0]));
    if (!(elongation <= kLongestView)) return box;  // also when the box is too large to measure
    const int width = Round(elongation * kZoneRows);
    const auto toFrame = quadrilateralToQuadrilateral(ToRect({0, kMarginRows, width, kZoneRows}).Corners(), level);
    const ZVImage view = Warp(grey, toFrame, width, kViewRows);

    std::vector<ZVPoint> tops;
    std::vector<ZVPoint> bottoms;
    for (int slice = 0; slice < kSlices; ++slice) {
        if (deadline.Passed()) return box;
        const int first = width * slice / kSlices;
        const int end = width * (slice + 1) / kSlices;
        const Extent text = BestBands(TextnessSums(view, first, end), lines);
        tops.push_back({(first + end) / 2.f, text.top - 0.5f, 1});
        bottoms.push_back({(first + end) / 2.f, text.bottom - 0.5f, 1});
    }
    const auto top = EdgeThrough(tops);
    const auto bottom = EdgeThrough(bottoms);
    if (!top || !bottom || deadline.Passed()) return box;
    const auto at = [](const ZVLine& edge, float x) { return ZVPoint{x, edge.slope * x + edge.intercept}; };
    const auto between = [&](const ZVLine& upper, const ZVLine& lower) {
        return toFrame(ZVQuad{at(upper, 0), at(upper, width), at(lower, width), at(lower, 0)});
    };
    ZVQuad fitted = between(*top, *bottom);
    if (!HasEndsOfAZone(fitted)) {
        const auto [upper, lower] = WithCommonSlope(*top, *bottom, width);
        fitted = between(upper, lower);
    }
    return WithUprightEnds(grey, fitted, width);
}

}  // namespace NSZentrova
