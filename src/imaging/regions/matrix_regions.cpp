#include "imaging/regions/matrix_regions.h"

#include <algorithm>
#include <limits>

#include "imaging/kernels/exact_bilinear.h"
#include "imaging/kernels/profiles.h"
#include "imaging/regions/bar_profile.h"

namespace NSZentrova::regions {
namespace {

constexpr float kSide = EdgeCells::kSide;
constexpr float kSeedDensity = 0.38f;  // edge pixels among those of a cell and its neighbours
constexpr float kMostBarCoherence = 0.55f;
constexpr std::size_t kMostSeeds = 600;
constexpr int kSamplesPerLine = 20;
// Shares of the edge strength around the seed: below the first a line is quiet, below the second a box has left its
// symbol.
constexpr float kQuietShare = 0.22f;
constexpr float kDilutedShare = 0.5f;
constexpr float kLeastSide = 16;
// Data Matrix goes up to 8 by 32, and its extension to 8 by 144. That is the shape of a line of print, so only a plain
// grid may grow so long. Sharp modules of two pixels show their grid only faintly in cells of this size, so a box no
// higher than eight rows of them may grow as long where its seed shows a faint grid.
constexpr float kLongestAspect = 4.6f;
constexpr float kLongestGridAspect = 19;
constexpr float kGridCoherence = 0.55f;
constexpr float kFaintGridCoherence = 0.2f;
constexpr float kThinnestGridSide = 20;
// Up to this high a symbol of modules of two pixels has few cells, which show its grid faintly.
constexpr float kWidestFaintGrid = 2 * kThinnestGridSide;

// A rectangle around a centre, with the reach of each side.
struct Box {
    ZVPoint centre;
    ZVPoint axis;
    std::array<float, 4> reach{};  // along Outward(0) to Outward(3)
    float longestAspect = kLongestAspect;
    bool faintGrid = false;  // long as a grid may be when it is thin

    ZVPoint Outward(int side) const {
        const ZVPoint direction = side % 2 == 0 ? axis : Perpendicular(axis);
        return side % 4 < 2 ? direction : -direction;
    }
    // The corner between a side and the next, with every side pushed out by `margin`.
    ZVPoint Corner(int side, float margin = 0) const {
        return centre + Outward(side) * (reach[side % 4] + margin) +
               Outward(side + 1) * (reach[(side + 1) % 4] + margin);
    }
    ZVQuad Corners(float margin = 0) const {
        return {Corner(2, margin), Corner(3, margin), Corner(0, margin), Corner(1, margin)};
    }
    float Width() const { return reach[0] + reach[2]; }
    float Height() const { return reach[1] + reach[3]; }
    float ShorterSide() const { return std::min(Width(), Height()); }
    float Area() const { return Width() * Height(); }
    bool operator==(const Box&) const = default;
};

// The mean edge strength along a side of the box, moved outward by `distance`. Beyond the picture all is quiet.
float StrengthBeside(const ZVImage& magnitudes, const Box& box, int side, float distance) {
    // This is the search's inner loop. The side's two corners come from two directions, as the other two are their
    // negatives, in the order of Box::Corner's sums; and it walks in fixed point.
    constexpr int kOne = 1 << ZVImageProcessing_SW_SIMD::kFixedPointBits;
    const ZVPoint outward = box.Outward(side);
    const ZVPoint along = box.Outward(side + 1);
    const float reach = box.reach[side];
    const ZVPoint shift = outward * distance + ZVPoint{0.5f, 0.5f};
    const ZVPoint from = box.centre + -along * box.reach[(side + 3) % 4] + outward * reach + shift;
    const ZVPoint to = box.centre + outward * reach + along * box.reach[(side + 1) % 4] + shift;
    const ZVPoint stride = (to - from) * (kOne / (kSamplesPerLine - 1.f));
    const ZVPointInt step{static_cast<int>(stride.x), static_cast<int>(stride.y)};
    const ZVPointInt start{static_cast<int>(from.x * kOne), static_cast<int>(from.y * kOne)};
    const auto isInside = [&](ZVPointInt p, int height) {
        return static_cast<unsigned>(p.x) / kOne < static_cast<unsigned>(magnitudes.contentWidth) &&
               static_cast<unsigned>(p.y) / kOne < static_cast<unsigned>(height);
    };
    const ZVPointInt end = start + step * (kSamplesPerLine - 1);
    const int rowsForVectors = std::min(magnitudes.contentHeight, magnitudes.height - 1);
    if (isInside(start, rowsForVectors) && isInside(end, rowsForVectors))
        return static_cast<float>(ZVImageProcessing_SW_SIMD::SumSamples(magnitudes, start, step, kSamplesPerLine)) /
               kSamplesPerLine;
    int sum = 0;
    ZVPointInt p = start;
    for (int i = 0; i < kSamplesPerLine; ++i, p = p + step)
        if (isInside(p, magnitudes.contentHeight)) sum += magnitudes.At(p.x / kOne, p.y / kOne);
    return static_cast<float>(sum) / kSamplesPerLine;
}

// As high as a few rows of modules of two pixels.
bool IsThin(const Box& box) { return box.ShorterSide() <= kThinnestGridSide; }

bool IsTooLong(const Box& box) {
    const bool thinGrid = box.faintGrid && IsThin(box);
    return ZVPositiveDeviation(box.Width(), box.Height()) > (thinGrid ? kLongestGridAspect : box.longestAspect);
}

// Pushes the sides outward in turn until each has a quiet band of `strides` beside it. A line inside a symbol crosses
// the modules' edges, so it is seldom quiet; a side that stopped goes on when the longer line it has become is busy.
// False when the box turns into a line of print, leaks into surroundings with far fewer edges than `strength`, has a
// shorter side beyond `widest`, or reaches `largest` in area, which a caller that wants a smaller box can set to save
// the rest of the growth.
bool GrowToQuietZone(const ZVImage& magnitudes, Box& box, float strength, int strides, float widest,
                     float largest = std::numeric_limits<float>::infinity()) {
    constexpr float kStride = 2;  // a Sobel edge is at least this wide
    constexpr float kLongerLine = 1.2f;
    // Beyond the picture there are no edges, so growth ends there at the latest: a line is quiet against any positive
    // strength. Against none, or against cell sums gone wrong, nothing would be.
    if (!(strength > 0)) return false;
    float total = strength * box.Area();
    std::array<float, 4> quietLength{};
    for (bool grew = true; grew;) {
        grew = false;
        for (int side = 0; side < 4; ++side) {
            const float length = side % 2 == 0 ? box.Height() : box.Width();
            if (length <= kLongerLine * quietLength[side]) continue;
            quietLength[side] = length;
            for (int stride = 1; stride <= strides && quietLength[side] > 0; ++stride) {
                const float beside = StrengthBeside(magnitudes, box, side, stride * kStride);
                if (beside <= kQuietShare * strength) continue;
                box.reach[side] += stride * kStride;
                total += beside * kStride * length;
                quietLength[side] = 0;
                grew = true;
            }
        }
        // A box only grows, so one as large as `largest` stays so.
        if (IsTooLong(box) || box.ShorterSide() > widest || box.Area() >= largest ||
            total < kDilutedShare * strength * box.Area())
            return false;
    }
    return true;
}

Box SeedBox(ZVPoint centre, const EdgeSums& around) {
    constexpr float kReach = 0.75f * kSide;
    return {centre,
            DirectionOnImage(around.GridAngle()),
            {kReach, kReach, kReach, kReach},
            around.GridCoherence() >= kGridCoherence ? kLongestGridAspect : kLongestAspect,
            around.GridCoherence() >= kFaintGridCoherence};
}

// A box to grow again at another angle, small enough to lie within the symbol however that is turned.
Box CoreOf(const Box& box, float angle) {
    const float reach = box.ShorterSide() / 5;
    return {box.Corners().Centre(),
            DirectionOnImage(angle),
            {reach, reach, reach, reach},
            box.longestAspect,
            box.faintGrid};
}

// Where InkShare samples a box, as shares of its sides from its first corner.
constexpr int kInkSamplesPerSide = 16;
constexpr int kInkSamples = kInkSamplesPerSide * kInkSamplesPerSide;
struct InkSamplePlaces {
    std::array<float, kInkSamples> along{};
    std::array<float, kInkSamples> across{};
};
constexpr InkSamplePlaces kInkSamplePlaces = [] {
    constexpr float kPerSide = kInkSamplesPerSide;
    InkSamplePlaces places;
    for (int i = 0; i < kInkSamples; ++i) {
        // The rows are staggered so as not to fall into step with the modules.
        places.along[i] = (i % kInkSamplesPerSide + 0.5f) / kPerSide;
        places.across[i] = (i / kInkSamplesPerSide + (i * 7 % kInkSamplesPerSide + 0.5f) / kPerSide) / kPerSide;
    }
    return places;
}();

// The share of the box that is darker than its middle grey: about half for a symbol, a quarter for print.
float InkShare(const ZVImage& grey, const Box& box) {
    constexpr float kOutline = 2;  // edges reach this far beyond the ink
    const ZVQuad corners = box.Corners(-kOutline);
    std::array<float, kInkSamples> xs;
    std::array<float, kInkSamples> ys;
    for (int i = 0; i < kInkSamples; ++i) {
        const ZVPoint p = corners[0] + (corners[1] - corners[0]) * kInkSamplePlaces.along[i] +
                          (corners[3] - corners[0]) * kInkSamplePlaces.across[i];
        xs[i] = p.x;
        ys[i] = p.y;
    }
    std::array<float, kInkSamples> samples;
    ZVImageProcessing_SW_SIMD::SamplePointsExactly(grey, xs, ys, samples);
    const auto [darkest, brightest] = std::ranges::minmax(samples);
    const float middle = (darkest + brightest) / 2;
    return std::ranges::count_if(samples, [middle](float sample) { return sample < middle; }) /
           static_cast<float>(samples.size());
}

// Whether a narrow box shows a Data Matrix symbol's border: two solid dark sides meeting at a corner, and modules
// alternating along the other two. A line of print shows neither, and the faint grid of its few cells tells the two
// apart no better than chance. Each side is looked at from its edge inward to the depth of a few modules, as the box
// may reach a little beyond the ink, and over its middle, as its ends may too. The box may be turned a little from
// its symbol, so each piece of a long side finds its own depth.
bool ShowsBorder(const ZVImage& grey, const Box& box) {
    constexpr int kLongestLine = 320;           // samples, one a pixel
    constexpr float kFrom = 0.15f;              // of the side's length from each end
    constexpr float kSolid = 0.9f;              // of a solid side's samples darker than the middle grey
    constexpr float kLeastAlternation = 0.25f;  // changes a pixel: modules of up to four pixels
    constexpr int kLeastSamples = 6;
    constexpr int kMostDepths = 8;
    constexpr int kMostPieces = 4;
    constexpr int kLeastPerPiece = 12;  // samples
    const int depths = std::clamp(static_cast<int>(box.ShorterSide() / 3), 1, kMostDepths);
    std::array<float, kLongestLine> xs;
    std::array<float, kLongestLine> ys;
    // The samples of each side at each depth in turn.
    std::array<int, 4> counts{};
    std::vector<float> samples;
    for (int side = 0; side < 4; ++side) {
        const ZVPoint inward = -box.Outward(side);
        const ZVPoint along = box.Outward(side + 1);
        const float length = side % 2 == 0 ? box.Height() : box.Width();
        const int count = std::min(kLongestLine, static_cast<int>(length * (1 - 2 * kFrom)));
        if (count < kLeastSamples) return false;
        counts[side] = count;
        const ZVPoint edge =
            box.centre + box.Outward(side) * box.reach[side] + along * (kFrom * length - box.reach[(side + 3) % 4]);
        for (int depth = 0; depth < depths; ++depth) {
            const ZVPoint start = edge + inward * (depth + 0.5f);
            for (int i = 0; i < count; ++i) {
                const ZVPoint p = start + along * static_cast<float>(i);
                xs[i] = p.x;
                ys[i] = p.y;
            }
            samples.resize(samples.size() + count);
            ZVImageProcessing_SW_SIMD::SamplePointsExactly(grey, std::span(xs).first(count), std::span(ys).first(count),
                                                           std::span(samples).last(count));
        }
    }
    const auto [darkest, brightest] = std::ranges::minmax(samples);
    const float middle = (darkest + brightest) / 2;
    std::array<float, 4> dark{1, 1, 1, 1};  // the least share of dark of a piece at its darkest depth
    std::array<float, 4> alternation{};     // the mean changes a pixel of a piece at its busiest depth
    const float* line = samples.data();
    for (int side = 0; side < 4; ++side) {
        const int count = counts[side];
        const int pieces = std::clamp(count / kLeastPerPiece, 1, kMostPieces);
        std::array<float, kMostPieces> pieceDark{};
        std::array<float, kMostPieces> pieceAlternation{};
        for (int depth = 0; depth < depths; ++depth, line += count)
            for (int piece = 0; piece < pieces; ++piece) {
                const int from = count * piece / pieces;
                const int to = count * (piece + 1) / pieces;
                int below = 0;
                int changes = 0;
                for (int i = from; i < to; ++i) {
                    below += line[i] < middle;
                    if (i > from) changes += (line[i] < middle) != (line[i - 1] < middle);
                }
                const auto n = static_cast<float>(to - from);
                pieceDark[piece] = std::max(pieceDark[piece], below / n);
                pieceAlternation[piece] = std::max(pieceAlternation[piece], changes / n);
            }
        for (int piece = 0; piece < pieces; ++piece) {
            dark[side] = std::min(dark[side], pieceDark[piece]);
            alternation[side] += pieceAlternation[piece] / static_cast<float>(pieces);
        }
    }
    for (int side = 0; side < 4; ++side)
        if (dark[side] >= kSolid && dark[(side + 1) % 4] >= kSolid &&
            alternation[(side + 2) % 4] >= kLeastAlternation && alternation[(side + 3) % 4] >= kLeastAlternation)
            return true;
    return false;
}

// 1 when a band around the box is free of edges, less with each side that has some.
float Isolation(const ZVImage& magnitudes, const Box& box, float inside) {
    float isolation = 0;
    for (int side = 0; side < 4; ++side)
        for (const float distance : {3.f, 5.f})
            isolation += std::max(0.f, 1 - 2 * StrengthBeside(magnitudes, box, side, distance) / inside) / 8;
    return isolation;
}

// Most symbols are square, and a piece of print is so only by chance.
float Squareness(const Box& box) {
    constexpr float kSquare = 1.13f;
    const float aspect = ZVPositiveDeviation(box.Width(), box.Height());
    return aspect <= kSquare ? 1.2f : std::pow(std::min(aspect, kLongestAspect), -0.3f);
}

class MatrixSearch {
public:
    MatrixSearch(const Level& level, const ZVImage& magnitudes, float widest, float leastPromise)
        : level_(level),
          magnitudes_(magnitudes),
          widest_(widest),
          leastPromise_(leastPromise),
          covered_(level.cells.Count()) {}

    std::vector<ZVRegion> Run() && {
        std::size_t tried = 0;
        for (const int seed : Seeds()) {
            const int cell = level_.cells.Busy()[seed];
            if (covered_[cell]) continue;
            if (++tried > kMostSeeds || level_.deadline.Passed()) break;
            GrowFrom(cell, level_.cells.Surroundings()[seed]);
        }
        return std::move(found_);
    }

private:
    // Indices into the busy cells, most like a grid first.
    std::vector<int> Seeds() const {
        std::vector<std::pair<float, int>> ranked;
        const auto& surroundings = level_.cells.Surroundings();
        for (int i = 0; i < std::ssize(surroundings); ++i) {
            const EdgeSums& sums = surroundings[i];
            if (sums.pixels >= kSeedDensity * 9 * kSide * kSide && sums.BarCoherence() <= kMostBarCoherence)
                ranked.emplace_back(-sums.weight * (0.5f + sums.GridCoherence()), i);
        }
        std::ranges::sort(ranked);
        std::vector<int> seeds;
        seeds.reserve(ranked.size());
        for (const auto& [rank, index] : ranked) seeds.push_back(index);
        return seeds;
    }

    bool Grow(Box& box, int quietStrides = 1, float largest = std::numeric_limits<float>::infinity()) const {
        return GrowToQuietZone(magnitudes_, box, strength_, quietStrides, widest_, largest);
    }

    struct Content {
        EdgeSums sums;
        float fill = 0;  // the share of cells with edges: a symbol has no empty parts
    };

    Content ContentOf(const Box& box) {
        level_.cells.CellsInside(box.Corners(), inside_);
        Content content;
        for (const int cell : inside_) {
            content.sums += level_.cells[cell];
            if (level_.cells[cell].weight > kQuietShare * strength_ * kSide * kSide)
                content.fill += 1.f / inside_.size();
        }
        return content;
    }

    // Its cells seed no other box.
    void Cover(const Box& box) {
        level_.cells.CellsInside(box.Corners(kSide / 2), inside_);
        for (const int cell : inside_) covered_[cell] = true;
    }

    void GrowFrom(int cell, const EdgeSums& around) {
        constexpr float kLeastFill = 0.5f;  // of a square in a box turned by 45 degrees
        constexpr float kSeedReach = 2.5f * kSide;
        strength_ = around.weight / (9 * kSide * kSide);
        Box box = SeedBox(level_.cells.Centre(cell), around);
        const bool bounded = Grow(box);

        // Until it proves to be one symbol, the box may have run over another.
        Box nearSeed = box;
        for (float& reach : nearSeed.reach) reach = std::min(reach, kSeedReach);
        // What is too wide here is sought on a coarser level, and seeds nothing more on this one.
        if (box.ShorterSide() > widest_) return Cover(box);
        Cover(nearSeed);
        if (IsTooLong(box)) return;
        const Content content = ContentOf(box);
        if (content.fill < kLeastFill) return;

        auto aligned = Align(box, bounded, content.sums);
        // Most boxes are square to their symbol already, and then their content is known.
        if (!aligned || !Offer(*aligned, *aligned == box ? content : ContentOf(*aligned))) return;
        Cover(*aligned);
        // A solid row of modules or the gap between two rows of dots is quiet too, so see what lies just beyond.
        const float area = aligned->Area();
        if (Grow(*aligned, 3) && aligned->Area() > area) Offer(*aligned, ContentOf(*aligned));
    }

    // The whole box tells the symbol's direction better than the seed did.
    std::optional<Box> Align(const Box& box, bool bounded, const EdgeSums& sums) const {
        constexpr float kAligned = 0.04f;  // radians
        constexpr float kPlainGrid = 0.15f;
        if (sums.GridCoherence() < kPlainGrid && box.ShorterSide() > 2 * kLeastSide) return TightestTurn(box, bounded);
        if (ZVMinAnglesDifference2Pi(4 * sums.GridAngle(), -4 * AngleOf(box.axis)) <= 4 * kAligned)
            return bounded ? std::optional(box) : std::nullopt;
        Box turned = CoreOf(box, sums.GridAngle());
        const bool grew = Grow(turned);
        // Where the box grows no more at the grid's angle, that angle was off. So it may be in a thin box of small
        // modules, whose edges take every direction as the pixels fall, and whose few cells then add up to hardly any
        // grid: turned to the symbol's own angle, such a box would grow no larger, nor thicker.
        const bool loosened = turned.Area() > box.Area() || turned.ShorterSide() > box.ShorterSide();
        if (bounded && (!grew || (IsThin(box) && loosened))) return box;
        return grew ? std::optional(turned) : std::nullopt;
    }

    // Dots and blurred modules have edges in all directions. Then only the outline tells how the symbol lies.
    std::optional<Box> TightestTurn(const Box& box, bool bounded) const {
        constexpr int kTurns = 6;  // within a quarter turn
        // A square turned by 45 degrees fills half of its box, so much less than that is a fragment.
        const float leastArea = (bounded ? 0.42f : 0.15f) * box.Area();
        std::optional<Box> tightest = bounded ? std::optional(box) : std::nullopt;
        for (int turn = 1; turn < kTurns; ++turn) {
            Box turned = CoreOf(box, -AngleOf(box.axis) + turn * kPi / 2 / kTurns);
            const float largest = tightest ? tightest->Area() : std::numeric_limits<float>::infinity();
            if (Grow(turned, 1, largest) && turned.Area() > leastArea && turned.Area() < largest) tightest = turned;
        }
        return tightest;
    }

    // Makes a region of the box, unless its shape or content rules a symbol out; true unless they do. A region that
    // promises too little to be kept is not made.
    bool Offer(const Box& box, const Content& content) {
        constexpr int kLeastEdges = 6;  // along both diagonals of the smallest symbols
        constexpr float kLeastFill = 0.72f;
        const auto& [sums, fill] = content;
        if (box.ShorterSide() < kLeastSide || fill < kLeastFill || sums.BarCoherence() > kMostBarCoherence)
            return false;
        const ZVQuad corners = box.Corners();
        const int edges = MeasureBars(level_.grey, corners[0], corners[2]).edges +
                          MeasureBars(level_.grey, corners[1], corners[3]).edges;
        if (edges < kLeastEdges) return false;

        const float detail = edges / (edges + 1.5f * kLeastEdges);
        const float squareness = Squareness(box);
        // A narrow symbol of small modules shows hardly any grid in its few cells; its border shows what it is. It is
        // looked for only where it would make the region, and the box's other measures are taken first, as they cost
        // fewer samples.
        float regularity = std::min(1.f, 0.4f + sums.GridCoherence());
        const bool mayShowBorder = regularity < 1 && box.ShorterSide() <= kWidestFaintGrid && box.faintGrid;
        // The balance and the isolation are at most 1, and a product of floats grows with each factor, so a region
        // that would fall short with both at 1 is not worth their samples.
        if (fill * 1.f * (mayShowBorder ? 1.f : regularity) * detail * squareness * 1.f < leastPromise_) return true;
        const float balance = std::clamp(1.3f - 4 * std::abs(InkShare(level_.grey, box) - 0.5f), 0.2f, 1.f);
        const float isolation = Isolation(magnitudes_, box, strength_);
        const auto likenessWith = [&, fill = fill](float r) {
            return fill * balance * r * detail * squareness * isolation;
        };
        if (mayShowBorder && likenessWith(regularity) < leastPromise_ && likenessWith(1) >= leastPromise_ &&
            ShowsBorder(level_.grey, box))
            regularity = 1;
        const float likeness = likenessWith(regularity);
        if (likeness < leastPromise_) return true;
        found_.push_back({.corners = corners,
                          .type = ZVRegionType::kMatrix,
                          .angle = RegionAngle(corners[3] - corners[0]),
                          .secondAngle = RegionAngle(corners[1] - corners[0]),
                          .score = ScoreOf(sums),
                          .promise = std::min(likeness, 1.f)});
        return true;
    }

    const Level& level_;
    const ZVImage& magnitudes_;
    const float widest_;
    const float leastPromise_;
    std::vector<bool> covered_;
    std::vector<int> inside_;
    float strength_ = 0;  // the mean edge strength around the current seed
    std::vector<ZVRegion> found_;
};

}  // namespace

std::vector<ZVRegion> FindMatrixRegions(const Level& level, const ZVImage& magnitudes, float widest,
                                        float leastPromise) {
    return MatrixSearch(level, magnitudes, widest, leastPromise).Run();
}

}  // namespace NSZentrova::regions
