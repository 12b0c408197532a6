/*
 * Decides from the outer edges of two finder blocks whether they lie side by side or stacked, and
 * joins the blocks of a chain into one outline. Blocks are first compared in angle, height and
 * width, and then the distances between their ends are weighed against those between their top and
 * bottom sides. A chain of two blocks is located by that same test, while other chains rely on the
 * row positions stored in them. The corners are put in clockwise order at the end, starting from
 * the first block, because the steps before may deliver them turned or mirrored.
 */
#include "linear/databar/block_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace NSZentrova::linear {
namespace {

// A directed side of a block. Start and end edges run from the block's first line to its last, top
// and bottom along the lines, and the corner orders below depend on that.
struct Edge {
    ZVPoint Middle() const { return ZVMiddlePoint(from, to); }
    float Length() const { return ZVDistanceBetweenTwoPoints(from, to); }

    ZVPoint from;
    ZVPoint to;
};

Edge StartEdge(const ZVCharacterBlock& block) { return {block.first.outerStart, block.last.outerStart}; }
Edge EndEdge(const ZVCharacterBlock& block) { return {block.first.outerEnd, block.last.outerEnd}; }
Edge Top(const ZVCharacterBlock& block) { return {block.first.outerStart, block.first.outerEnd}; }
Edge Bottom(const ZVCharacterBlock& block) { return {block.last.outerStart, block.last.outerEnd}; }
// Opposite sides are averaged, since a block seen at a slant has sides of unequal length.
float Width(const ZVCharacterBlock& block) { return (Top(block).Length() + Bottom(block).Length()) / 2; }
float Height(const ZVCharacterBlock& block) { return (StartEdge(block).Length() + EndEdge(block).Length()) / 2; }

float Gap(Edge a, Edge b) { return ZVLineSegmentsDistance(a.from, a.to, b.from, b.to); }
float OffLine(ZVPoint point, Edge line) { return ZVPointDistanceFromLine(point, line.from, line.to); }
float MiddleOffLine(Edge a, Edge b) { return OffLine(a.Middle(), b); }
float MiddlesApart(Edge a, Edge b) { return ZVDistanceBetweenTwoPoints(a.Middle(), b.Middle()); }
bool Cross(Edge a, Edge b) { return ZVLineSegmentIntersection(a.from, a.to, b.from, b.to).has_value(); }

// The angle between a block's reading direction and the picture's upright, 0 to pi/2 radians: a direction and its
// mirror image across the upright give the same.
float AngleFromUpright(const ZVCharacterBlock& block) {
    const ZVPoint across = block.first.start - block.first.end;
    // With x as the first argument the angle is taken from the y axis. For across = (1, -1) it is
    // 3/4 pi, which folds to pi/4, the same as for (-1, 1), so a block read the other way round
    // gets an equal angle.
    const float angle = std::abs(std::atan2(across.x, across.y));
    return angle > kPi / 2 ? kPi - angle : angle;
}

bool AreComparable(const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    constexpr float kMaxAngle = 0.3f;
    constexpr float kMinHeight = 2;
    constexpr float kMaxWidthDeviation = 2;
    return ZVMinAnglesDifferencePi(AngleFromUpright(a), AngleFromUpright(b)) <= kMaxAngle &&
           std::min(Height(a), Height(b)) >= kMinHeight &&
           ZVPositiveDeviation(Width(a), Width(b)) <= kMaxWidthDeviation;
}

// By how much the ends of two stacked blocks miss each other, in percent of their width.
float SkewPercent(const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    // The nearer of b's two ends counts, so blocks read in opposite directions can still line up.
    const auto offB = [&](Edge edge) {
        return std::min(OffLine(edge.from, StartEdge(b)), OffLine(edge.from, EndEdge(b)));
    };
    const float meanWidth = (MiddlesApart(StartEdge(a), EndEdge(a)) + MiddlesApart(StartEdge(b), EndEdge(b))) / 2;
    return 100 * std::max(std::min(OffLine(a.first.outerStart, EndEdge(a)), offB(StartEdge(a))), offB(EndEdge(a))) /
           meanWidth;
}

using EdgePair = std::pair<Edge, Edge>;

// Picks the two outermost of four edges without knowing which block comes first. `distance` is
// called with the edge of the lower index first, which matters for `MiddleOffLine`, as that is not
// symmetric. On a tie the earlier pair stays.
EdgePair FarthestApart(const std::array<Edge, 4>& edges, float (*distance)(Edge, Edge)) {
    EdgePair farthest{edges[0], edges[1]};
    for (size_t u = 0; u < edges.size(); ++u)
        for (size_t v = u + 1; v < edges.size(); ++v)
            if (distance(edges[u], edges[v]) > distance(farthest.first, farthest.second))
                farthest = {edges[u], edges[v]};
    return farthest;
}

std::array<Edge, 4> EndsOf(const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    return {StartEdge(a), EndEdge(a), StartEdge(b), EndEdge(b)};
}

ZVQuad LocatePair(const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    const Neighbourhood neighbourhood = BlocksNearbyWithDirection(a, b);
    if (neighbourhood.stacked != 0) {
        auto [top, bottom] = FarthestApart({Top(a), Bottom(a), Top(b), Bottom(b)}, Gap);
        // When one block is read upside down, its edge runs against the other's and the sides
        // joining them would cross. Swapping the ends of one edge untwists the outline.
        if (Cross({top.from, bottom.from}, {top.to, bottom.to})) std::swap(bottom.from, bottom.to);
        return {top.from, top.to, bottom.to, bottom.from};
    }
    // Blocks that are not stacked are taken as side by side, even when they are no neighbours at
    // all.
    auto [left, right] = FarthestApart(EndsOf(a, b), Gap);
    if (Cross({left.from, right.from}, {left.to, right.to})) std::swap(right.from, right.to);
    return {left.from, right.from, right.to, left.to};
}

ZVQuad LocateRows(std::span<const ZVCharacterBlock> blocks, const BlockChain& chain) {
    // The chain must not be empty. The clamp keeps `perRow` at 1 or more, as it is a divisor
    // below.
    const int count = static_cast<int>(chain.size());
    const int perRow =
        std::clamp(std::ranges::max(chain, {}, &ZVBlockPositionInfo::positionInRow).positionInRow + 1, 1, count);
    const auto blockAt = [&](int entry) -> const ZVCharacterBlock& { return blocks[chain[entry].blockIndex]; };
    // The outer ends of a row, each running from the symbol's top to its bottom.
    const auto endsOfRow = [&](int first, int last) {
        // A row of one block passes the same block twice, which still yields its own two ends.
        EdgePair ends = FarthestApart(EndsOf(blockAt(first), blockAt(last)), MiddleOffLine);
        if (chain.front().mirrored) ends = {{ends.first.to, ends.first.from}, {ends.second.to, ends.second.from}};
        return ends;
    };
    const EdgePair top = endsOfRow(0, perRow - 1);
    // Rows may be read in opposite directions, so the end closer to the line of the first row's
    // first end is put on that side.
    const auto alignedEnds = [&](int first, int last) {
        const auto [a, b] = endsOfRow(first, last);
        return OffLine(a.from, top.first) <= OffLine(b.from, top.first) ? EdgePair{a, b} : EdgePair{b, a};
    };

    // With 3 blocks per row, 7 blocks give 6 / 3 * 3 = 6, a last row of one block, and 6 blocks
    // give 5 / 3 * 3 = 3, a full one.
    const int lastRowStart = (count - 1) / perRow * perRow;
    const auto [left, right] = alignedEnds(lastRowStart, count - 1);
    ZVQuad corners(top.first.from, top.second.from, right.to, left.to);
    // A row also counts as short when its last block lacks a character.
    const bool lastRowIsShort = count % perRow != 0 || !HasBothCharacters(blockAt(count - 1));
    if (lastRowStart > 0 && lastRowIsShort) {
        const auto [fullLeft, fullRight] = alignedEnds(lastRowStart - perRow, lastRowStart - 1);
        // A short last row ends before the symbol's side does. Its bottom line is therefore
        // extended to the sides that run from the first row through the full row above: with sides
        // at x = 0 and x = 100 and a bottom at y = 60 that stops at x = 50, the corner becomes
        // (100, 60). Without an intersection the row's own corner stays.
        corners[3] = ZVLineIntersection(left.to, right.to, corners[0], fullLeft.to).value_or(left.to);
        corners[2] = ZVLineIntersection(left.to, right.to, corners[1], fullRight.to).value_or(right.to);
    }
    return corners;
}

}  // namespace

Neighbourhood BlocksNearbyWithDirection(const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    constexpr float kMaxGapAlongside = 0.05f;  // of both widths together
    constexpr float kMaxGapStacked = 0.25f;
    constexpr float kMaxSkewPercent = 10;
    if (!AreComparable(a, b)) return {};

    const float endToStart = Gap(EndEdge(a), StartEdge(b));
    // The smallest distance among all six pairs of the four end edges.
    const float gap =
        std::min({endToStart, Gap(StartEdge(a), EndEdge(a)), Gap(StartEdge(a), StartEdge(b)),
                  Gap(StartEdge(a), EndEdge(b)), Gap(EndEdge(a), EndEdge(b)), Gap(StartEdge(b), EndEdge(b))});
    const float fromTop = std::min(MiddlesApart(Top(a), Top(b)), MiddlesApart(Top(a), Bottom(b)));
    const float fromBottom = std::min(MiddlesApart(Bottom(a), Top(b)), MiddlesApart(Bottom(a), Bottom(b)));
    const float rowGap = std::min(fromTop, fromBottom);
    const float widths = Width(a) + Width(b);

    // For two blocks 100 wide and 40 high that touch end to end, `gap` is 0 and `rowGap` 100, so
    // they lie alongside. Stacked and touching, both are 0 and the test fails. Up to 0.05 x 200 =
    // 10 may separate blocks alongside.
    if (2 * gap < rowGap) {
        if (gap > kMaxGapAlongside * widths) return {};
        // `gap` is never above `endToStart`, so this asks whether no other pair of ends is closer.
        return {.alongside = endToStart <= gap ? 1 : -1};
    }
    // Skew alone does not part stacked blocks: their rows must also be farther apart than both
    // heights together.
    if (gap > kMaxGapStacked * widths || (SkewPercent(a, b) > kMaxSkewPercent && rowGap > Height(a) + Height(b)))
        return {};
    return {.stacked = fromBottom < fromTop ? 1 : -1};
}

float BlocksOverlapPercentage(const ZVCharacterBlock& a, const ZVCharacterBlock& b) {
    const auto outline = [](const ZVCharacterBlock& block) {
        // Without both characters the finder's own corners stand in for the outer ones.
        return HasBothCharacters(block) ? OuterOutline(block)
                                        : ZVQuad(block.first.start, block.first.end, block.last.end, block.last.start);
    };
    const float smaller = std::min(ZVPolygonArea(outline(a)), ZVPolygonArea(outline(b)));
    // An outline without area would divide by zero, and counts as no overlap.
    return smaller > 0 ? IntersectionArea(outline(a), outline(b)) / smaller : 0;
}

bool HasBothCharacters(const ZVCharacterBlock& block) {
    return block.neighbourValue != kNoValue && block.secondNeighbourValue != kNoValue;
}

ZVQuad OuterOutline(const ZVCharacterBlock& block) {
    return {block.first.outerStart, block.first.outerEnd, block.last.outerEnd, block.last.outerStart};
}

ZVQuad MergeBlocksLocations(std::span<const ZVCharacterBlock> blocks, const BlockChain& chain) {
    const ZVCharacterBlock& first = blocks[chain.front().blockIndex];
    ZVQuad c = chain.size() == 2 ? LocatePair(first, blocks[chain.back().blockIndex]) : LocateRows(blocks, chain);
    // Reversing the order changes the turning sense and keeps the same four points.
    if (!ZVIsClockwise(c)) c = {c[3], c[2], c[1], c[0]};

    const ZVPoint origin = first.direction > 0 ? first.first.outerStart : first.last.outerEnd;
    const auto* nearest = std::ranges::min_element(c, {}, [origin](ZVPoint corner) { return Length(corner - origin); });
    // Half a turn brings the first block's corner from index 2 to index 0 and leaves the order
    // clockwise. When another corner is nearest, the outline stays as it is.
    return nearest == &c[2] ? ZVQuad(c[2], c[3], c[0], c[1]) : c;
}

float FinderModule(const ZVCharacterBlock& block) {
    constexpr float kFinderModules = 15;
    return (block.first.Width() + block.last.Width()) / 2 / kFinderModules;
}

ZVQuad OverGuards(const ZVQuad& outline, float module, float before, float after) {
    // Top and bottom are widened along their own directions, so a slanted outline keeps its sides
    // in line. With a module of 2 pixels and `before` = 1, corners 0 and 3 move back by 2 pixels.
    const ZVPoint top = Normalized(outline[1] - outline[0]) * module;
    const ZVPoint bottom = Normalized(outline[2] - outline[3]) * module;
    return {outline[0] - top * before, outline[1] + top * after, outline[2] + bottom * after,
            outline[3] - bottom * before};
}

int LargestRow(const BlockChain& chain) {
    int largest = 0;
    // The sign is dropped, so rows -2 and 1 give 2.
    for (const ZVBlockPositionInfo& position : chain) largest = std::max(largest, std::abs(position.row));
    return largest;
}

}  // namespace NSZentrova::linear
