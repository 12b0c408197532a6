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

// How many strong changes along the rows each column of a band holds in its least busy line. A zone fills every place
// of every line with a character, fillers too, so its text has ink in each line; beyond it, a stroke of security
// print, the page's edge or a word printed beside it seldom crosses every line, and the faint strokes of security
// print make no strong changes. Strong is measured against the changes in the columns of the box.
std::vector<float> LeastLineInk(const ZVImage& band, int lines, int firstInBox, int endInBox) {
    constexpr float kStrongShare = 0.05f;  // of the changes within the box are the strongest
    constexpr float kStrong = 0.4f;        // of the level of those
    std::vector<int> changes;
    for (int y = 0; y < band.height; ++y)
        for (int x = firstInBox; x + 2 < endInBox; ++x) changes.push_back(std::abs(band.At(x + 2, y) - band.At(x, y)));
    if (changes.empty()) return std::vector<float>(band.width);
    const auto level = changes.begin() + Round((1 - kStrongShare) * (changes.size() - 1));
    std::ranges::nth_element(changes, level);
    const int strong = std::max(Round(kStrong * *level), 1);
    std::vector<float> least(band.width, std::numeric_limits<float>::max());
    std::vector<float> line(band.width);
    for (int part = 0; part < lines; ++part) {
        std::ranges::fill(line, 0.f);
        for (int y = band.height * part / lines; y < band.height * (part + 1) / lines; ++y)
            for (int x = 0; x + 2 < band.width; ++x)
                line[x + 1] += std::abs(band.At(x + 2, y) - band.At(x, y)) >= strong;
        for (int x = 0; x < band.width; ++x) least[x] = std::min(least[x], line[x]);
    }
    return least;
}

// The mean over `window` columns round each one, so that the gaps within and between characters count as text.
std::vector<float> Smoothed(std::span<const float> values, int window) {
    std::vector<float> sums(values.size() + 1);
    for (std::size_t i = 0; i < values.size(); ++i) sums[i + 1] = sums[i] + values[i];
    const int n = static_cast<int>(values.size());
    std::vector<float> smoothed(n);
    for (int i = 0; i < n; ++i) {
        const int first = std::max(i - window / 2, 0);
        const int end = std::min(i + window / 2 + 1, n);
        smoothed[i] = (sums[end] - sums[first]) / (end - first);
    }
    return smoothed;
}

float MedianOf(std::vector<float> values) {
    const auto middle = values.begin() + values.size() / 2;
    std::ranges::nth_element(values, middle);
    return *middle;
}

// The grey of each column's paper: the level that most of its rows reach, as ink covers less than half of them.
std::vector<float> PaperOfColumns(const ZVImage& band) {
    constexpr float kPaperRank = 0.8f;
    std::vector<float> paper(band.width);
    std::vector<uint8_t> column(band.height);
    for (int x = 0; x < band.width; ++x) {
        for (int y = 0; y < band.height; ++y) column[y] = band.At(x, y);
        const auto rank = column.begin() + Round(kPaperRank * (band.height - 1));
        std::ranges::nth_element(column, rank);
        paper[x] = *rank;
    }
    return paper;
}

// The columns of a band that lie in the picture on paper about as light as the zone's: beyond the page's edge, the
// scene may hold print and patterns of its own.
std::vector<bool> OnZonePaper(const ZVImage& grey, const ZVImage& band, const TransformationMatrix& toFrame,
                              int firstInBox, int endInBox) {
    constexpr float kPaperTolerance = 0.3f;  // of the zone's paper grey
    const std::vector<float> paper = PaperOfColumns(band);
    const float zonePaper = MedianOf({paper.begin() + firstInBox, paper.begin() + endInBox});
    std::vector<bool> on(band.width);
    for (int x = 0; x < band.width; ++x)
        on[x] = ZVIsPointInsideImage(toFrame({x + 0.5f, 0}), grey, 0) &&
                ZVIsPointInsideImage(toFrame({x + 0.5f, kZoneRows - 1.f}), grey, 0) &&
                std::abs(paper[x] - zonePaper) <= kPaperTolerance * zonePaper;
    return on;
}

// A zone (clockwise, from a long side's start) and its length in a level view of it kZoneRows high.
struct LevelFit {
    ZVQuad zone;
    int width = 0;
};

// From column `from` on in steps of `step`, the last column of text before a gap wider than `widestGap`, or before the
// picture's edge.
int LastTextColumn(std::span<const float> textness, const std::vector<bool>& onPaper, float floor, int from, int step,
                   int widestGap) {
    int last = from;
    for (int x = from; x >= 0 && x < std::ssize(textness); x += step) {
        if (textness[x] >= floor && onPaper[x])
            last = x;
        else if (std::abs(x - last) > widestGap)
            break;
    }
    return last;
}

// The zone reaching out along its text to where the text ends, where that lies well beyond an end: the detector's box
// sometimes stops a quarter of the zone's length short of it, and the strip's margin then holds all but its first or
// last characters. None where the text ends near the box's ends, which the margin holds.
std::optional<LevelFit> AlongText(const ZVImage& grey, const LevelFit& fit, int lines) {
    constexpr float kFurthest = 0.5f;   // of the zone's length, beyond each end
    constexpr float kTextFloor = 0.7f;  // of the ink of the box's text
    constexpr float kWidestGap = 1.0f;  // in characters; a zone has none so wide
    constexpr float kShortfall = 3.5f;  // in characters; the text found ends a character or two off its end
    // A line's ink is about as high as a character's pitch is wide.
    const int pitch = kZoneRows / (lines + 1);
    const int width = fit.width;
    const int reach = Round(width * kFurthest);
    const auto toFrame = quadrilateralToQuadrilateral(ToRect({reach, 0, width, kZoneRows}).Corners(), fit.zone);
    const ZVImage band = Warp(grey, toFrame, width + 2 * reach, kZoneRows);
    const int firstInBox = reach + width / 10;  // where the box surely holds text
    const int endInBox = reach + width * 9 / 10;
    if (endInBox <= firstInBox) return std::nullopt;
    const std::vector<bool> onPaper = OnZonePaper(grey, band, toFrame, reach, reach + width);
    const std::vector<float> textness = Smoothed(LeastLineInk(band, lines, reach, reach + width), pitch);
    const float floor = kTextFloor * MedianOf({textness.begin() + firstInBox, textness.begin() + endInBox});
    const int widestGap = Round(kWidestGap * pitch);
    const int first = LastTextColumn(textness, onPaper, floor, reach, -1, widestGap);
    const int last = LastTextColumn(textness, onPaper, floor, reach + width - 1, 1, widestGap) + 1;
    const float left = reach - first > kShortfall * pitch ? first : reach;
    const float right = last - (reach + width) > kShortfall * pitch ? last : reach + width;
    if (left == reach && right == reach + width) return std::nullopt;
    return LevelFit{toFrame(ZVQuad{{left, 0}, {right, 0}, {right, kZoneRows}, {left, kZoneRows}}), Round(right - left)};
}

std::optional<LevelFit> FitTopAndBottom(const ZVImage& grey, const ZVQuad& box, int lines, Deadline deadline) {
    constexpr float kLongestView = 100;  // in heights
    const ZVQuad level = LongSideFirst(box);
    const float elongation = ZVPositiveDeviation(Length(level[1] - level[0]), Length(level[3] - level[0]));
    if (!(elongation <= kLongestView)) return std::nullopt;  // also when the box is too large to measure
    const int width = Round(elongation * kZoneRows);
    const auto toFrame = quadrilateralToQuadrilateral(ToRect({0, kMarginRows, width, kZoneRows}).Corners(), level);
    const ZVImage view = Warp(grey, toFrame, width, kViewRows);

    std::vector<ZVPoint> tops;
    std::vector<ZVPoint> bottoms;
    for (int slice = 0; slice < kSlices; ++slice) {
        if (deadline.Passed()) return std::nullopt;
        const int first = width * slice / kSlices;
        const int end = width * (slice + 1) / kSlices;
        const Extent text = BestBands(TextnessSums(view, first, end), lines);
        tops.push_back({(first + end) / 2.f, text.top - 0.5f, 1});
        bottoms.push_back({(first + end) / 2.f, text.bottom - 0.5f, 1});
    }
    const auto top = EdgeThrough(tops);
    const auto bottom = EdgeThrough(bottoms);
    if (!top || !bottom || deadline.Passed()) return std::nullopt;
    const auto at = [](const ZVLine& edge, float x) { return ZVPoint{x, edge.slope * x + edge.intercept}; };
    const auto between = [&](const ZVLine& upper, const ZVLine& lower) {
        return toFrame(ZVQuad{at(upper, 0), at(upper, width), at(lower, width), at(lower, 0)});
    };
    ZVQuad fitted = between(*top, *bottom);
    if (!HasEndsOfAZone(fitted)) {
        const auto [upper, lower] = WithCommonSlope(*top, *bottom, width);
        fitted = between(upper, lower);
    }
    return LevelFit{fitted, width};
}

}  // namespace

ZVQuad FitZoneToText(const ZVImage& grey, const ZVQuad& box, int lines, Deadline deadline) {
    const auto fit = FitTopAndBottom(grey, box, lines, deadline);
    return fit ? WithUprightEnds(grey, fit->zone, fit->width) : box;
}

std::vector<ZVQuad> FitZoneToTextAlong(const ZVImage& grey, const ZVQuad& box, int lines, Deadline deadline) {
    const auto fit = FitTopAndBottom(grey, box, lines, deadline);
    if (!fit) return {box};
    std::vector<ZVQuad> fits;
    if (const auto along = AlongText(grey, *fit, lines); along && !deadline.Passed())
        fits.push_back(WithUprightEnds(grey, along->zone, along->width));
    fits.push_back(WithUprightEnds(grey, fit->zone, fit->width));
    return fits;
}

}  // namespace NSZentrova
