#include "matrix/locator/finders/run_patterns.h"

#include <algorithm>
#include <array>

#include "foundation/geometry.h"
#include "imaging/kernels/run_windows.h"

namespace NSZentrova::ZVCommon2D {
namespace {

struct Pattern {
    FinderKind kind;
    int rings;  // runs on either side of the central one
    int modules;
};

// The first pattern that matches gives the module size.
constexpr std::array kPatterns{Pattern{FinderKind::kQR, 2, 7}, Pattern{FinderKind::kMaxiCode, 4, 9},
                               Pattern{FinderKind::kAztecCompact, 3, 7}, Pattern{FinderKind::kAztec, 5, 11}};
constexpr int kMaxRings = std::ranges::max(kPatterns, {}, &Pattern::rings).rings;

// Ink spread moves single edges but not the distance between like edges, so runs are measured in pairs.
bool Matches(const Pattern& pattern, std::span<const int> edges) {
    const int width = edges.back() - edges.front();
    const auto pairRoundsTo = [&](int run, int fewest, int most) {
        const int halfModulesTimesWidth = 2 * pattern.modules * (edges[run + 2] - edges[run]);
        return halfModulesTimesWidth >= (2 * fewest - 1) * width && halfModulesTimesWidth < (2 * most + 1) * width;
    };
    const int center = pattern.rings;
    for (int run = 0; run < center - 1; ++run)
        if (!pairRoundsTo(run, 2, 2) || !pairRoundsTo(center + 1 + run, 2, 2)) return false;

    switch (pattern.kind) {
        case FinderKind::kQR: return pairRoundsTo(center - 1, 3, 5) && pairRoundsTo(center, 3, 5);
        case FinderKind::kMaxiCode:  // its centre is anything up to two and a half rings wide
            return 2 * pattern.modules * (edges[center + 1] - edges[center]) <= 5 * width;
        default: return pairRoundsTo(center - 1, 2, 2) && pairRoundsTo(center, 2, 2);
    }
}

struct ColumnLimits {
    int fewestRings = kMaxRings;  // of the patterns sought
    int mostRings = 0;
    std::array<int, kMaxRings + 1> longestRun{};
};

ColumnLimits LimitsFor(const PatternMatch& row) {
    constexpr float kLongestRing = 2.5f;  // modules
    constexpr float kLongestCenter = 7;
    ColumnLimits limits;
    for (const Pattern& pattern : kPatterns) {
        if (!row.kinds.Has(pattern.kind)) continue;
        limits.fewestRings = std::min(limits.fewestRings, pattern.rings);
        limits.mostRings = std::max(limits.mostRings, pattern.rings);
    }
    limits.longestRun.fill(Truncate(kLongestRing * row.moduleSize));
    limits.longestRun.front() = limits.longestRun.back() = Truncate(kLongestCenter * row.moduleSize);
    return limits;
}

// How many rows from the centre, itself included, each run ends. None when a run that every pattern needs is too long.
std::optional<std::array<int, kMaxRings + 1>> WalkColumn(const ZVImage& image, ZVPointInt center, int direction,
                                                         int threshold, const ColumnLimits& limits) {
    const int rows = direction < 0 ? center.y + 1 : image.height - center.y;
    const auto isDark = [&](int distance) { return image.At(center.x, center.y + direction * distance) <= threshold; };
    std::array<int, kMaxRings + 1> ends{};
    bool dark = isDark(0);
    int distance = 0;
    for (int ring = 0; ring <= limits.mostRings; ++ring, dark = !dark) {
        const int farthest = distance + limits.longestRun[ring];
        for (; distance < rows && isDark(distance) == dark; ++distance) {
            if (distance < farthest) continue;
            if (ring <= limits.fewestRings) return std::nullopt;
            break;
        }
        ends[ring] = distance;
    }
    return ends;
}

}  // namespace

// Around most runs every pattern's window fits, and a vector kernel tests them all at once; near the ends of the row
// the row test itself decides.
std::span<const int> SelectPossibleCenters(std::span<const int> edges, FinderKinds kinds, float smallestModule,
                                           std::span<int> room) {
    using namespace ZVImageProcessing_SW_SIMD;
    unsigned windows = 0;
    if (kinds.Has(FinderKind::kQR)) windows |= kSquareCentre;
    if (kinds.Has(FinderKind::kAztecCompact)) windows |= kSevenRings;
    if (kinds.Has(FinderKind::kMaxiCode)) windows |= kNineRingsFreeCentre;
    if (kinds.Has(FinderKind::kAztec)) windows |= kElevenRings;
    const int edgeCount = static_cast<int>(edges.size());
    const int last = edgeCount - 2 - kFinderRings;  // the last run ends with the row, so it belongs to no pattern
    const int firstWithRoom = kMaxRings;
    const int lastWithRoom = edgeCount - 2 - kMaxRings;
    int count = 0;
    // Every pattern has pairs of two modules just before and after its centre, which differ by less than 5 to 3.
    const auto pair = [&](int run) { return edges[run + 2] - edges[run]; };
    const auto test = [&](int center) {
        const int before = pair(center - 2);
        const int after = pair(center + 1);
        if (3 * std::max(before, after) >= 5 * std::min(before, after)) return;
        room[count] = center;
        const PatternMatch match = CheckFinderPattern(edges, center, kinds);
        count += !match.kinds.Empty() && match.moduleSize >= smallestModule;
    };
    for (int center = kFinderRings; center <= std::min(firstWithRoom - 1, last); ++center) test(center);
    count +=
        FindWindowCentres(edges, firstWithRoom, lastWithRoom, windows, Round(2 * smallestModule), room.data() + count);
    for (int center = std::max(firstWithRoom, lastWithRoom + 1); center <= last; ++center) test(center);
    return room.first(count);
}

PatternMatch CheckFinderPattern(std::span<const int> edges, int center, FinderKinds kinds) {
    const int room = std::min(center, static_cast<int>(edges.size()) - 2 - center);
    PatternMatch match;
    for (const Pattern& pattern : kPatterns) {
        if (!kinds.Has(pattern.kind) || pattern.rings > room) continue;
        const auto window = edges.subspan(center - pattern.rings, 2 * pattern.rings + 2);
        if (!Matches(pattern, window)) continue;
        if (match.kinds.Empty())
            match.moduleSize = static_cast<float>(window.back() - window.front()) / pattern.modules;
        match.kinds.Add(pattern.kind);
    }
    return match;
}

namespace {

// The column's own test, whose module size is that of QR or MaxiCode when either passes; of a bull's-eye, that of the
// window of seven rings whenever it was measured, even where only the eleven rings passed. Halves of a module round up
// here too: a finder whose outer ring the picture's edge cuts to half a module is still one.
PatternMatch CheckColumnPattern(std::span<const int> edges, int center, FinderKinds kinds) {
    const int room = std::min(center, static_cast<int>(edges.size()) - 2 - center);
    PatternMatch match;
    std::optional<float> sevenRings;
    float elevenRings = 0;
    for (const Pattern& pattern : kPatterns) {
        if (!kinds.Has(pattern.kind) || pattern.rings > room) continue;
        const auto window = edges.subspan(center - pattern.rings, 2 * pattern.rings + 2);
        const float moduleSize = static_cast<float>(window.back() - window.front()) / pattern.modules;
        if (pattern.kind == FinderKind::kAztecCompact) sevenRings = moduleSize;
        if (pattern.kind == FinderKind::kAztec) elevenRings = moduleSize;
        if (!Matches(pattern, window)) continue;
        if (match.kinds.Empty() && (pattern.kind == FinderKind::kQR || pattern.kind == FinderKind::kMaxiCode))
            match.moduleSize = moduleSize;
        match.kinds.Add(pattern.kind);
    }
    const bool bullseyeOnly = !match.kinds.Has(FinderKind::kQR) && !match.kinds.Has(FinderKind::kMaxiCode);
    if (!match.kinds.Empty() && bullseyeOnly) match.moduleSize = sevenRings.value_or(elevenRings);
    return match;
}

}  // namespace

std::optional<ColumnMatch> ConfirmFinderVertically(const ZVImage& image, ZVPointInt center, const PatternMatch& row,
                                                   int threshold) {
    constexpr float kMaxAspect = 2;
    ColumnLimits limits = LimitsFor(row);
    const auto above = WalkColumn(image, center, -1, threshold, limits);
    if (!above) return std::nullopt;
    // The centre run goes on below, with the centre counted again: its limit is on both halves together.
    limits.longestRun.front() -= (*above)[0];
    const auto below = WalkColumn(image, center, 1, threshold, limits);
    if (!below) return std::nullopt;

    const int rings = limits.mostRings;
    std::array<int, 2 * kMaxRings + 2> edges{};
    for (int ring = 0; ring <= rings; ++ring) {
        edges[rings - ring] = center.y + 1 - (*above)[ring];
        edges[rings + 1 + ring] = center.y + (*below)[ring];
    }
    const PatternMatch column = CheckColumnPattern(std::span(edges).first(2 * rings + 2), rings, row.kinds);
    if (column.kinds.Empty() || ZVPositiveDeviation(row.moduleSize, column.moduleSize) > kMaxAspect)
        return std::nullopt;
    return ColumnMatch{column.kinds, 0.5f * static_cast<float>(edges[rings] + edges[rings + 1] - 1)};
}

}  // namespace NSZentrova::ZVCommon2D
