#include "imaging/regions/bar_regions.h"

#include <algorithm>
#include <utility>

#include "imaging/regions/bar_profile.h"

namespace NSZentrova::regions {
namespace {

constexpr float kSide = EdgeCells::kSide;

// Patches are grown twice. Long bars are told from the print beside them cell by cell; the short bars of postal and
// stacked symbols have so many ends that only a cell's surroundings show their direction.
struct Growth {
    bool bySurroundings;
    float leastCoherence;
    float neighbourTurn;  // the most that the direction changes from one cell to the next, in radians
    float overallTurn;    // and from the patch's mean: perspective fans bars out
    float leastDensity;   // edge pixels among those of a cell and its neighbours
};
constexpr Growth kLongBars{false, 0.85f, 0.17f, 0.45f, 0.2f};
constexpr Growth kShortBars{true, 0.3f, 0.25f, 0.7f, 0.2f};

constexpr std::size_t kLeastFragmentCells = 3;
constexpr std::size_t kLeastCells = 6;
constexpr int kLeastEdges = 14;        // the shortest symbols have 20
constexpr int kLeastBlurredEdges = 9;  // what is left of a UPC-E out of focus
constexpr float kLinearCoherence = 0.8f;
constexpr float kLeastCoherence = 0.25f;
// Fragments and rows belong together across a gap of this share of their width: an add-on stands up to 12 modules from
// the 95 of its symbol.
constexpr float kGapShare = 0.12f;
constexpr float kLeastGap = 2.5f * kSide;

struct Patch {
    std::vector<int> cells;
    std::vector<ZVPoint> centres;  // of the cells, which the outline visits many times
    EdgeSums sums;
    ZVQuad outline;
};

// A unit vector across the bars, pointing right.
ZVPoint AcrossBars(const EdgeSums& sums) {
    const ZVPoint across = Perpendicular(DirectionOnImage(sums.BarAngle()));
    return across.x < 0 ? -across : across;
}

// For each cell, twice its bar direction as a unit vector; null where it shows no bars.
void FindBarDirections(const EdgeCells& cells, const Growth& growth, std::vector<ZVPoint>& directions) {
    directions.assign(cells.Count(), {});
    for (std::size_t i = 0; i < cells.Busy().size(); ++i) {
        const int cell = cells.Busy()[i];
        const EdgeSums& around = cells.Surroundings()[i];
        const EdgeSums& sums = growth.bySurroundings ? around : cells[cell];
        if (around.pixels < growth.leastDensity * 9 * kSide * kSide || sums.BarCoherence() < growth.leastCoherence)
            continue;
        if (Dot(cells[cell].BarHarmonic(), sums.BarHarmonic()) > 0) directions[cell] = Normalized(sums.BarHarmonic());
    }
}

// None once the deadline has passed.
std::vector<Patch> GrowPatches(const EdgeCells& cells, const Growth& growth, Deadline deadline) {
    std::vector<ZVPoint> unclaimed;
    FindBarDirections(cells, growth, unclaimed);
    const float neighbourAgreement = std::cos(2 * growth.neighbourTurn);
    const float overallAgreement = std::cos(2 * growth.overallTurn);
    const auto offsets = cells.NeighbourOffsets();

    std::vector<Patch> patches;
    std::vector<int> members;
    std::vector<ZVPoint> directions;
    for (const int seed : cells.Busy()) {
        if (unclaimed[seed] == ZVPoint{}) continue;
        if (deadline.Passed()) return {};
        members.assign(1, seed);
        directions.assign(1, std::exchange(unclaimed[seed], {}));
        ZVPoint total = directions.front();
        for (std::size_t next = 0; next < members.size(); ++next) {
            const ZVPoint mean = Normalized(total);
            // Copies, as the lists grow under them.
            const int member = members[next];
            const ZVPoint memberDirection = directions[next];
            for (const int offset : offsets) {
                const int neighbour = member + offset;
                const ZVPoint direction = unclaimed[neighbour];
                if (Dot(direction, memberDirection) < neighbourAgreement || Dot(direction, mean) < overallAgreement)
                    continue;
                members.push_back(neighbour);
                directions.push_back(std::exchange(unclaimed[neighbour], {}));
                total += direction;
            }
        }
        if (members.size() < kLeastFragmentCells) continue;
        Patch& patch = patches.emplace_back(Patch{members});
        patch.centres.reserve(members.size());
        for (const int cell : members) {
            patch.sums += cells[cell];
            patch.centres.push_back(cells.Centre(cell));
        }
    }
    return patches;
}

// The line that the symbol follows, as a point and a step of one pixel across the bars. It need not be square to them:
// perspective shears a long, low symbol a great deal.
struct Axis {
    ZVPoint centre;
    ZVPoint step;
};

Axis FitAxisOf(const Patch& patch, const EdgeCells& cells) {
    constexpr float kLongerThanHigh = 2;
    const ZVPoint across = AcrossBars(patch.sums);
    const ZVPoint along = Perpendicular(across);
    ZVPoint centre;
    for (std::size_t i = 0; i < patch.cells.size(); ++i)
        centre += patch.centres[i] * (cells[patch.cells[i]].weight / patch.sums.weight);

    float acrossSpread = 0;
    float alongSpread = 0;
    float shear = 0;
    for (std::size_t i = 0; i < patch.cells.size(); ++i) {
        const ZVPoint offset = patch.centres[i] - centre;
        const float weight = cells[patch.cells[i]].weight;
        acrossSpread += weight * Dot(offset, across) * Dot(offset, across);
        alongSpread += weight * Dot(offset, along) * Dot(offset, along);
        shear += weight * Dot(offset, across) * Dot(offset, along);
    }
    if (acrossSpread == 0) return {centre, across};
    const float slope = shear / acrossSpread;
    const bool elongated = acrossSpread > kLongerThanHigh * kLongerThanHigh * (alongSpread - slope * shear);
    return {centre, elongated ? across + along * slope : across};
}

// The direction of the bars in the outermost cells on one side of the centre, pointing the way of `along`.
ZVPoint BarsAtEnd(const Patch& patch, const EdgeCells& cells, ZVPoint centre, ZVPoint toEnd, ZVPoint along) {
    constexpr float kEndZone = 0.6f;
    EdgeSums sums;
    for (std::size_t i = 0; i < patch.cells.size(); ++i)
        if (Dot(patch.centres[i] - centre, toEnd) > kEndZone * Dot(toEnd, toEnd)) sums += cells[patch.cells[i]];
    if (sums.weight == 0) return along;
    const ZVPoint bars = DirectionOnImage(sums.BarAngle());
    return Dot(bars, along) < 0 ? -bars : bars;
}

ZVQuad FitOutline(const Patch& patch, const EdgeCells& cells) {
    constexpr float kShallowest = 0.5f;  // sine of the angle between the bars and the axis
    const Axis axis = FitAxisOf(patch, cells);
    const ZVPoint forward = Normalized(axis.step);
    const ZVPoint down = Perpendicular(forward);

    // The height comes from the spread, as for a uniform band, so that a stray cell or a guard bar adds little.
    float spread = 0;
    for (std::size_t i = 0; i < patch.cells.size(); ++i)
        spread +=
            cells[patch.cells[i]].weight / patch.sums.weight * std::pow(Dot(patch.centres[i] - axis.centre, down), 2.f);
    const float halfHeight = std::max(std::sqrt(3 * spread), kSide / 2);

    const auto endOf = [&](ZVPoint outward) {
        // Division keeps the order of the numerators (reversed for a negative divisor), so only the extreme one is
        // divided.
        const auto reachAlong = [&](ZVPoint bars) {
            const float divisor = Cross(outward, bars);
            float extreme = 0;
            for (const ZVPoint centre : patch.centres) {
                const float cross = Cross(centre - axis.centre, bars);
                extreme = divisor > 0 ? std::max(extreme, cross) : std::min(extreme, cross);
            }
            return outward * (extreme / divisor + kSide / 2);
        };
        ZVPoint bars = BarsAtEnd(patch, cells, axis.centre, reachAlong(down), down);
        if (Dot(bars, down) < kShallowest) bars = down;
        const ZVPoint middle = axis.centre + reachAlong(bars);
        const ZVPoint halfBar = bars * (halfHeight / Dot(bars, down));
        return std::pair{middle - halfBar, middle + halfBar};
    };
    const auto [topLeft, bottomLeft] = endOf(-forward);
    const auto [topRight, bottomRight] = endOf(forward);
    return {topLeft, topRight, bottomRight, bottomLeft};
}

float Width(const ZVQuad& q) { return Length(q.Across()); }
float Height(const ZVQuad& q) { return Length(q.Down()); }

ZVPoint Forward(const ZVQuad& q) { return Normalized(q.Across()); }

constexpr float kSameBars = 0.82f;  // cosine of twice 17 degrees, between bar harmonics

bool HasSameBars(const Patch& a, const Patch& b) {
    return Dot(Normalized(a.sums.BarHarmonic()), Normalized(b.sums.BarHarmonic())) >= kSameBars;
}

// Leaves `other` empty and the outline as it is.
void Absorb(Patch& patch, Patch& other) {
    patch.cells.insert(patch.cells.end(), other.cells.begin(), other.cells.end());
    patch.centres.insert(patch.centres.end(), other.centres.begin(), other.centres.end());
    patch.sums += other.sums;
    other.cells.clear();
    other.centres.clear();
}

// What the joining of fragments compares, worked out once for each outline: a frame of print has hundreds.
struct Shape {
    ZVPoint bars;  // the bar harmonic, as a unit vector
    ZVPoint forward;
    ZVPoint centre;
    float width;
    float height;
};

Shape ShapeOf(const Patch& patch) {
    const ZVQuad& outline = patch.outline;
    return {Normalized(patch.sums.BarHarmonic()), Forward(outline), outline.Centre(), Width(outline), Height(outline)};
}

// Wide bars, glare and the gap before an add-on cut a symbol into fragments that lie end to end.
bool Continues(const Shape& own, const Shape& other) {
    if (Dot(own.bars, other.bars) < kSameBars) return false;
    const ZVPoint offset = other.centre - own.centre;
    const float gap = std::abs(Dot(offset, own.forward)) - (own.width + other.width) / 2;
    const bool inLine = std::abs(Cross(own.forward, offset)) < 0.3f * std::max(own.height, other.height) + kSide / 2;
    const bool asHigh = ZVPositiveDeviation(own.height + kSide, other.height + kSide) < 1.7f;
    return gap < std::max(kLeastGap, kGapShare * own.width) && inLine && asHigh;
}

// The whole patches with their outlines, largest first; none once the deadline has passed.
std::vector<Patch> JoinFragments(std::vector<Patch> patches, const EdgeCells& cells, Deadline deadline) {
    constexpr std::size_t kMostPatches = 400;  // keeps a frame full of stripes from taking quadratic time
    std::ranges::stable_sort(patches, std::greater{}, [](const Patch& patch) { return patch.cells.size(); });
    patches.resize(std::min(patches.size(), kMostPatches));
    std::vector<Shape> shapes;
    shapes.reserve(patches.size());
    for (Patch& patch : patches) {
        if (deadline.Passed()) return {};
        patch.outline = FitOutline(patch, cells);
        shapes.push_back(ShapeOf(patch));
    }

    for (std::size_t patch = 0; patch < patches.size(); ++patch) {
        if (deadline.Passed()) return {};
        for (std::size_t fragment = patch + 1; fragment < patches.size() && !patches[patch].cells.empty(); ++fragment) {
            if (patches[fragment].cells.empty() || !Continues(shapes[patch], shapes[fragment])) continue;
            Absorb(patches[patch], patches[fragment]);
            patches[patch].outline = FitOutline(patches[patch], cells);
            shapes[patch] = ShapeOf(patches[patch]);
            fragment = patch;  // the longer patch may now reach one that was passed over
        }
    }
    std::erase_if(patches, [](const Patch& patch) { return patch.cells.size() < kLeastCells; });
    return patches;
}

// The rows of a stacked symbol are parted by separator patterns, which are no bars.
bool IsNextRow(const Patch& patch, const Patch& row) {
    const ZVQuad& own = patch.outline;
    const ZVQuad& other = row.outline;
    const ZVPoint forward = Forward(own);
    const ZVPoint offset = other.Centre() - own.Centre();
    const float gap = std::abs(Cross(forward, offset)) - (Height(own) + Height(other)) / 2;
    const float overhang = std::abs(Dot(offset, forward)) - std::abs(Width(own) - Width(other)) / 2;
    return HasSameBars(patch, row) && gap > -kSide && gap < std::max(kLeastGap, kGapShare * Width(own)) &&
           overhang < kGapShare * Width(own) && ZVPositiveDeviation(Width(own), Width(other)) < 2.5f;
}

// A patch around each stack of rows. The rows stay patches too: they may be separate symbols.
std::vector<Patch> Stacks(std::vector<Patch> rows) {
    std::vector<Patch> stacks;
    for (auto first = rows.begin(); first != rows.end(); ++first) {
        if (first->cells.empty()) continue;
        Patch stack = *first;
        for (auto row = first + 1; row != rows.end(); ++row) {
            if (row->cells.empty() || !IsNextRow(stack, *row)) continue;
            std::array<ZVPoint, 8> corners;
            std::ranges::copy(row->outline, std::ranges::copy(stack.outline, corners.begin()).out);
            stack.outline = OrientedBounds(corners, Forward(first->outline));
            Absorb(stack, *row);
            row = first;
        }
        if (stack.cells.size() > first->cells.size()) stacks.push_back(std::move(stack));
    }
    return stacks;
}

// Cells give out where bars are blurred, very wide or very short. The bars themselves show how far the symbol goes.
ZVQuad ExtendedToLastBars(ZVQuad outline, const ZVImage& grey, const BarProfile& profile) {
    const ZVPoint forward = Forward(outline);
    const float limit = Width(outline);
    const auto extend = [&](ZVPoint& top, ZVPoint& bottom, ZVPoint outward) {
        const ZVPoint shift = outward * BarsContinueFor(grey, profile, ZVMiddlePoint(top, bottom), outward, limit);
        top += shift;
        bottom += shift;
    };
    extend(outline[0], outline[3], -forward);
    extend(outline[1], outline[2], forward);
    return outline;
}

// A line of print has upright strokes too, but it is neither as long as a postal symbol nor as high as a stacked one.
float Promise(float coherence, const BarProfile& profile, float height) {
    constexpr float kPostalEdges = 60;
    constexpr float kPrintHeight = 6;  // in runs
    const float length = std::min(1.f, profile.edges / kPostalEdges);
    const float tallness = std::clamp(height / profile.meanRun / kPrintHeight - 1, 0.f, 1.f);
    return coherence * (0.4f + 0.4f * length) + 0.2f * tallness;
}

std::optional<ZVRegion> RegionOf(const Patch& patch, const Level& level) {
    const ZVQuad& outline = patch.outline;
    if (Width(outline) < 2 * kLeastEdges || !ZVIsClockwise(outline)) return std::nullopt;

    // Judged by all that the outline holds, not only by the cells that agreed.
    std::vector<int> inside;
    level.cells.CellsInside(outline, inside);
    EdgeSums sums;
    for (const int cell : inside) sums += level.cells[cell];
    const float coherence = sums.BarCoherence();
    if (coherence < kLeastCoherence) return std::nullopt;

    const BarProfile profile =
        MeasureBars(level.grey, ZVMiddlePoint(outline[0], outline[3]), ZVMiddlePoint(outline[1], outline[2]));
    if (profile.edges < (coherence >= kLinearCoherence ? kLeastBlurredEdges : kLeastEdges)) return std::nullopt;

    return ZVRegion{.corners = ExtendedToLastBars(outline, level.grey, profile),
                    .type = coherence >= kLinearCoherence ? ZVRegionType::kLinear : ZVRegionType::kUndecided,
                    .angle = WrapAngle(patch.sums.BarAngle(), kPi),
                    .secondAngle = RegionAngle(Forward(outline)),
                    .score = ScoreOf(sums),
                    .promise = Promise(coherence, profile, Height(outline))};
}

}  // namespace

std::vector<ZVRegion> FindBarRegions(const Level& level, bool withShortBars) {
    const auto grown = [&](const Growth& growth) {
        return JoinFragments(GrowPatches(level.cells, growth, level.deadline), level.cells, level.deadline);
    };
    const std::vector<Patch> longBars = grown(kLongBars);
    const std::vector<Patch> shortBars = withShortBars ? grown(kShortBars) : std::vector<Patch>{};
    const std::vector<Patch> stacks = Stacks(longBars);
    std::vector<ZVRegion> found;
    for (const auto* patches : {&longBars, &shortBars, &stacks})
        for (const Patch& patch : *patches) {
            if (level.deadline.Passed()) return found;
            if (const auto region = RegionOf(patch, level)) found.push_back(*region);
        }
    return found;
}

}  // namespace NSZentrova::regions
