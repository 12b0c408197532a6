#include "matrix/qr/detector/alignment.h"

#include <algorithm>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "imaging/kernels/two_colours.h"
#include "matrix/qr/thresholds.h"

namespace NSZentrova::qr {
namespace {

constexpr ThresholdEffort kSearchEffort{.countBySpeed = {7, 7, 9, 13}, .allForDirectPartMarks = true};
constexpr int kMidGrey = 128;
constexpr float kMaxAspect = 2.5f;
constexpr int kAngledDirections = 16;

// Paper, the central module, paper. The outer ring is not measured, as it runs into the data.
struct CoreRuns {
    int before = 0;
    int ink = 0;
    int after = 0;

    int Total() const { return before + ink + after; }

    // 0 for three equal runs.
    float Unevenness() const {
        float sum = 0;
        for (const int run : {before, ink, after}) {
            const float error = 1 + std::abs(1 - 3.f * run / Total());
            sum += error * error - 1;
        }
        return sum;
    }
};

struct Candidate {
    ZVPoint center;
    float score = 0;
};

// The order in which the angled cross check walks its directions: the one that ruled out the last centre first. On
// texture most centres fail in the same few directions, and whether a centre fails does not depend on the order.
class DirectionOrder {
public:
    DirectionOrder() {
        for (int i = 0; i < kAngledDirections; ++i) directions_[i] = kAngledDirections - 1 - i;
    }

    int operator[](int i) const { return directions_[i]; }
    void RuledOut(int i) { std::rotate(directions_.begin(), directions_.begin() + i, directions_.begin() + i + 1); }

private:
    std::array<int, kAngledDirections> directions_;
};

// Seeks one pattern at one threshold.
class PatternSearch {
public:
    // `edges` has room for two more than the width of any window searched.
    PatternSearch(const Ink& ink, float moduleSize, DirectionOrder& order, std::vector<int>& edges)
        : ink_(ink), moduleSize_(moduleSize), order_(order), edges_(edges) {}

    // The first pattern met going outwards from the middle row of the window.
    std::optional<Candidate> FindAlign(ZVRectInt window) const {
        const int rowStep = std::max(1, Truncate(moduleSize_ / 2));
        for (int i = 0; i < window.height; ++i) {
            const int y = window.y + window.height / 2 + (i % 2 == 0 ? i / 2 : -(i + 1) / 2);
            if (y <= 0 || y % rowStep != 0) continue;
            if (const auto candidate = ScanRow(y, window.x, window.x + window.width)) return candidate;
        }
        return std::nullopt;
    }

private:
    std::optional<Candidate> ScanRow(int y, int left, int right) const {
        // Loose, up to 2.2 modules a run: the cross checks that follow judge each candidate.
        constexpr float kModuleTolerance = 1.2f;
        const auto isAboutAModule = [&](int run) {
            return std::abs(moduleSize_ - run) < kModuleTolerance * moduleSize_;
        };
        const std::span<const int> edges = FindEdges(y, left, right);
        // The runs alternate from the colour at the left; the paper before the first ink is not measured. The row's
        // end closes the last run, and a run of paper after it has no length.
        CoreRuns runs;
        for (size_t i = ink_.IsInk(ink_.image.At(left, y)) ? 0 : 1; i + 2 < edges.size(); i += 2) {
            runs = {runs.after, edges[i + 1] - edges[i], edges[i + 2] - edges[i + 1]};
            if (!isAboutAModule(runs.before) || !isAboutAModule(runs.ink) || !isAboutAModule(runs.after)) continue;
            if (const auto candidate = HandlePossibleCenterAlign(runs, {edges[i + 2], y})) return candidate;
        }
        return std::nullopt;
    }

    // Where each run of the row starts, then its end twice.
    std::span<const int> FindEdges(int y, int left, int right) const {
        const std::span<int> edges = edges_;
        edges[0] = left;
        // The kernel's dark is at most its threshold, and ink is below ours.
        const int changes = ZVImageProcessing_SW_SIMD::FindColourChanges(
            ink_.image.Row(y), left + 1, right, static_cast<uint8_t>(ink_.threshold - 1), edges.subspan(1));
        edges[changes + 1] = right;
        edges[changes + 2] = right;
        return edges.first(changes + 3);
    }

    // `end` is the first pixel after the runs.
    std::optional<Candidate> HandlePossibleCenterAlign(const CoreRuns& row, ZVPointInt end) const {
        const float x = MiddleOfInk(row, end.x);
        const auto y = CrossCheckVerticalAlign({Round(x), end.y}, row.Total());
        if (!y) return std::nullopt;
        const auto score = CrossCheckAngledAlign({x, *y}, row.ink);
        if (!score) return std::nullopt;
        return Candidate{{x, *y}, *score};
    }

    static float MiddleOfInk(const CoreRuns& runs, int end) { return end - runs.after - (runs.ink + 1) / 2.f; }

    // The height of the centre.
    std::optional<float> CrossCheckVerticalAlign(ZVPointInt start, int rowTotal) const {
        constexpr float kMaxUnevenness = 3;
        const int longest = 2 * rowTotal / 3;
        int y = start.y;
        const auto pass = [&](int direction, bool isInk) {
            int run = 0;
            for (; run <= longest && ink_.AtPixel({start.x, y}) == isInk; y += direction) ++run;
            return run;
        };
        CoreRuns column;
        column.ink = pass(-1, true);
        column.before = pass(-1, false);
        y = start.y + 1;
        column.ink += pass(1, true);
        column.after = pass(1, false);

        const auto [shortestRun, longestRun] = std::minmax({column.before, column.ink, column.after});
        if (shortestRun < rowTotal / 6 || longestRun > longest || column.Total() >= 2 * rowTotal ||
            ZVPositiveDeviation(column.Total(), rowTotal) > kMaxAspect || column.Unevenness() > kMaxUnevenness)
            return std::nullopt;
        return MiddleOfInk(column, y);
    }

    // The score grows with every direction in which the three runs are even, and halves with each in which they are
    // not. It is summed in a fixed order once every direction has passed.
    std::optional<float> CrossCheckAngledAlign(ZVPoint center, int rowInk) const {
        constexpr int kMaxPoorDirections = 4;
        constexpr float kPoorUnevenness = 2;
        constexpr float kPerfectUnevenness = 0.1f;
        constexpr float kStep = 0.5f;
        const int shortestRun = Truncate(0.5f * moduleSize_ / kStep);
        const int longestRun = Truncate(3 * moduleSize_ / kStep);
        const WalkLimits limits{.center = longestRun + 1, .ring = longestRun + 1, .total = 12 * rowInk, .margin = 2};
        const Ink ink = Ink::OfColourAt(ink_.image, ink_.threshold, center);

        std::array<CoreRuns, kAngledDirections> runs;
        int poorDirections = 0;
        int narrowest = WalkLimits::kNone;
        int widest = 0;
        const auto rulesOut = [&](int k) {
            const auto line = WalkDiameter(ink, center, Direction(k * kPi / kAngledDirections) * kStep, 1, limits);
            if (!line) return true;
            runs[k] = {line->backward.counts[1], line->CenterRun(), line->forward.counts[1]};
            if (std::min({runs[k].before, runs[k].ink, runs[k].after}) < shortestRun || runs[k].ink > longestRun)
                return true;
            if (runs[k].Unevenness() > kPoorUnevenness) return ++poorDirections > kMaxPoorDirections;
            narrowest = std::min(narrowest, runs[k].Total());
            widest = std::max(widest, runs[k].Total());
            return widest > kMaxAspect * narrowest;
        };
        for (int i = 0; i < kAngledDirections; ++i) {
            if (rulesOut(order_[i])) {
                order_.RuledOut(i);
                return std::nullopt;
            }
        }

        float score = 1;
        for (int k = kAngledDirections - 1; k >= 0; --k) {
            const float unevenness = runs[k].Unevenness();
            score = unevenness > kPoorUnevenness ? score / 2 : score + 1 / std::max(unevenness, kPerfectUnevenness);
        }
        return score;
    }

    Ink ink_;
    float moduleSize_;
    DirectionOrder& order_;
    std::vector<int>& edges_;
};

// Counting the central module twice cancels ink spread. 0 when the runs do not end.
float GetAlignModuleSize(const Ink& ink, ZVPoint center, ZVPoint direction) {
    constexpr float kStep = 0.25f;
    constexpr int kTooLong = 201;
    const auto line = WalkDiameter(ink, center, direction * kStep, 1, {.center = kTooLong, .ring = kTooLong});
    return line ? (line->Total() + line->CenterRun()) * kStep / 4 : 0;
}

// The best pattern at any threshold within `reach` modules of a point.
std::optional<ZVQRAlign> FindAlignmentInRegion(const QRContainer& symbol, ZVPoint expected, float reach) {
    const int radius = Truncate(reach * symbol.moduleSize);
    const ZVPointInt middle = Truncate(expected);
    const ZVRectInt window = ClipToImage({middle.x - radius, middle.y - radius, 2 * radius, 2 * radius}, symbol.image);
    if (std::min(window.width, window.height) < 3 * symbol.moduleSize) return std::nullopt;

    Candidate best;
    int bestThreshold = kMidGrey;
    DirectionOrder order;
    std::vector<int> edges(window.width + 2);
    for (const int offset : kSearchEffort.Offsets(symbol.config)) {
        const auto candidate =
            PatternSearch(symbol.InkAt(kMidGrey + offset), symbol.moduleSize, order, edges).FindAlign(window);
        if (!candidate || candidate->score <= best.score) continue;
        best = *candidate;
        bestThreshold = kMidGrey + offset;
    }
    if (best.score == 0) return std::nullopt;
    const Ink ink = symbol.InkAt(bestThreshold);
    return ZVQRAlign{best.center,
                     {GetAlignModuleSize(ink, best.center, symbol.AlongRows()),
                      GetAlignModuleSize(ink, best.center, symbol.AlongColumns())}};
}

// Continues the line through the two nearest patterns found before `index` in one row or column of the grid. The change
// in their module size tells how the perspective shortens the next stretch.
template <typename PatternAt>
std::optional<ZVPoint> Extrapolate(const Version& version, int index, float ModuleSizes::*axis, PatternAt patternAt) {
    const auto previousFound = [&](int before) {
        int i = before - 1;
        while (i >= 0 && !patternAt(i)) --i;
        return i;
    };
    const int near = previousFound(index);
    const int far = previousFound(near);
    if (far < 0) return std::nullopt;
    const ZVQRAlign& nearPattern = *patternAt(near);
    const ZVQRAlign& farPattern = *patternAt(far);
    const ZVPoint stretch = nearPattern.center - farPattern.center;
    if (Length(stretch) < 1) return std::nullopt;

    const float nearSize = nearPattern.moduleSizes.*axis;
    const float farSize = farPattern.moduleSizes.*axis;
    const float growth = nearSize > 0 && farSize > 0 ? nearSize / farSize : 1;
    const auto& centers = version.alignmentPatternCenters;
    return nearPattern.center + stretch * (growth * (centers[index] - centers[near]) / (centers[near] - centers[far]));
}

}  // namespace

AlignmentGrid FindAlignPatterns(const QRContainer& symbol, const TransformationMatrix& estimate) {
    constexpr float kReachFromNeighbours = 6;
    constexpr float kReachFromEstimate = 10;
    const Version& version = *symbol.version;
    const int last = version.alignmentPatternCount - 1;
    AlignmentGrid grid;
    if (last < 0) return grid;
    const auto estimated = [&](int column, int row) {
        return estimate(ModuleCenter(version.alignmentPatternCenters[column], version.alignmentPatternCenters[row]));
    };
    grid[0][0] = {estimated(0, 0), symbol.topLeftSizes};
    grid[last][0] = {estimated(last, 0), symbol.topRightSizes};
    grid[0][last] = {estimated(0, last), symbol.bottomLeftSizes};

    for (int row = 0; row <= last; ++row) {
        for (int column = 0; column <= last; ++column) {
            if (version.IsFinderCrossing(column, row)) continue;
            auto predicted = Extrapolate(
                version, column, &ModuleSizes::row, [&](int i) -> auto& { return grid[i][row]; });
            if (!predicted)
                predicted = Extrapolate(
                    version, row, &ModuleSizes::column, [&](int i) -> auto& { return grid[column][i]; });
            grid[column][row] = predicted ? FindAlignmentInRegion(symbol, *predicted, kReachFromNeighbours)
                                          : FindAlignmentInRegion(symbol, estimated(column, row), kReachFromEstimate);
        }
    }
    return grid;
}

}  // namespace NSZentrova::qr
