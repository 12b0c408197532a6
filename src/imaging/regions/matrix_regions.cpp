#include "imaging/regions/matrix_regions.h"

#include <algorithm>

#include "imaging/regions/bar_profile.h"

namespace NSZentrova::regions {
namespace {

constexpr float kSide = EdgeCells::kSide;
constexpr float kSeedDensity = 0.38f;  // edge pixels among those of a cell and its neighbours
constexpr float kMostBarCoherence = 0.55f;
constexpr std::size_t kMostSeeds = 600;
constexpr int kSamplesPerLine = 24;
constexpr float kQuietShare = 0.22f;  // of the edge strength inside
constexpr float kLeastSide = 16;
constexpr float kLongestAspect = 4.6f;  // Data Matrix goes up to 8 by 32

// A rectangle around a centre, with the reach of each side.
struct Box {
    ZVPoint centre;
    ZVPoint axis;
    std::array<float, 4> reach{};  // along Outward(0) to Outward(3)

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
};

// The mean edge strength along a side of the box, moved outward by `distance`. Beyond the picture all is quiet.
float StrengthBeside(const ZVImage& magnitudes, const Box& box, int side, float distance) {
    const ZVPoint shift = box.Outward(side) * distance + ZVPoint{0.5f, 0.5f};
    const ZVPoint from = box.Corner(side + 3) + shift;
    const ZVPoint step = (box.Corner(side) + shift - from) / (kSamplesPerLine - 1);
    int sum = 0;
    for (int i = 0; i < kSamplesPerLine; ++i) {
        const ZVPoint p = from + step * i;
        if (p.x >= 0 && p.y >= 0 && p.x < magnitudes.contentWidth && p.y < magnitudes.contentHeight)
            sum += magnitudes.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    return static_cast<float>(sum) / kSamplesPerLine;
}

bool IsTooLong(const Box& box) { return ZVPositiveDeviation(box.Width(), box.Height()) > kLongestAspect; }

// Pushes the sides outward in turn until each has a quiet band of `strides` beside it. A line inside a symbol crosses
// the modules' edges, so it is seldom quiet; a side that stopped goes on when the longer line it has become is busy.
void GrowToQuietZone(const ZVImage& magnitudes, Box& box, float quiet, int strides) {
    constexpr float kStride = 2;  // a Sobel edge is at least this wide
    for (bool grew = true; grew && !IsTooLong(box);) {
        grew = false;
        for (int side = 0; side < 4; ++side)
            for (int stride = 1; stride <= strides; ++stride) {
                if (StrengthBeside(magnitudes, box, side, stride * kStride) <= quiet) continue;
                box.reach[side] += stride * kStride;
                grew = true;
                break;
            }
    }
}

Box BoxAround(ZVPoint centre, float angle, float reach) {
    return {centre, DirectionOnImage(angle), {reach, reach, reach, reach}};
}

// A box to grow again at another angle, small enough to lie within the symbol however that is turned.
Box CoreOf(const Box& box, float angle) { return BoxAround(box.Corners().Centre(), angle, box.ShorterSide() / 5); }

// The share of the box that is darker than its middle grey: about half for a symbol, a quarter for print.
float InkShare(const ZVImage& grey, const Box& box) {
    constexpr int kSamplesPerSide = 16;
    constexpr float kOutline = 2;  // edges reach this far beyond the ink
    const ZVQuad corners = box.Corners(-kOutline);
    std::array<float, kSamplesPerSide * kSamplesPerSide> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The rows are staggered so as not to fall into step with the modules.
        const float x = (i % kSamplesPerSide + 0.5f) / kSamplesPerSide;
        const float y = (i / kSamplesPerSide + (i * 7 % kSamplesPerSide + 0.5f) / kSamplesPerSide) / kSamplesPerSide;
        samples[i] = Bilinear(grey, corners[0] + (corners[1] - corners[0]) * x + (corners[3] - corners[0]) * y);
    }
    const auto [darkest, brightest] = std::ranges::minmax(samples);
    const float middle = (darkest + brightest) / 2;
    return std::ranges::count_if(samples, [middle](float sample) { return sample < middle; }) /
           static_cast<float>(samples.size());
}

// 1 when a band around the box is free of edges, less with each side that has some.
float Isolation(const ZVImage& magnitudes, const Box& box, float inside) {
    float isolation = 0;
    for (int side = 0; side < 4; ++side)
        for (const float distance : {3.f, 5.f})
            isolation += std::max(0.f, 1 - 2 * StrengthBeside(magnitudes, box, side, distance) / inside) / 8;
    return isolation;
}

class MatrixSearch {
public:
    explicit MatrixSearch(const Level& level) : level_(level), covered_(level.cells.Count()) {}

    std::vector<ZVRegion> Run() && {
        std::size_t tried = 0;
        for (const int seed : Seeds()) {
            const int cell = level_.cells.Busy()[seed];
            if (covered_[cell]) continue;
            if (++tried > kMostSeeds) break;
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
                ranked.emplace_back(-sums.pixels * (0.5f + sums.GridCoherence()), i);
        }
        std::ranges::sort(ranked);
        std::vector<int> seeds;
        seeds.reserve(ranked.size());
        for (const auto& [rank, index] : ranked) seeds.push_back(index);
        return seeds;
    }

    // Grows a box and returns the sums over it, whose cells seed no other.
    EdgeSums Grow(Box& box, int quietStrides = 1) {
        GrowToQuietZone(level_.magnitudes, box, kQuietShare * strength_, quietStrides);
        level_.cells.CellsInside(box.Corners(kSide / 4), inside_);
        EdgeSums sums;
        for (const int cell : inside_) {
            sums += level_.cells[cell];
            covered_[cell] = true;
        }
        return sums;
    }

    void GrowFrom(int cell, const EdgeSums& around) {
        constexpr float kAligned = 0.04f;  // radians
        constexpr float kPlainGrid = 0.15f;
        strength_ = around.weight / (9 * kSide * kSide);
        Box box = BoxAround(level_.cells.Centre(cell), around.GridAngle(), 0.75f * kSide);
        EdgeSums sums = Grow(box);
        if (IsTooLong(box)) return;

        // The whole box tells the direction better than the seed did.
        if (ZVMinAnglesDifference2Pi(4 * sums.GridAngle(), 4 * around.GridAngle()) > 4 * kAligned) {
            box = CoreOf(box, sums.GridAngle());
            sums = Grow(box);
        }
        // Dots and blurred modules have edges in all directions. Then only the outline tells how the symbol lies.
        if (sums.GridCoherence() < kPlainGrid && box.ShorterSide() > 2 * kLeastSide) sums = TurnToTightestFit(box);
        if (!Offer(box, sums)) return;

        // A solid row of modules or the gap between two rows of dots is quiet too, so see what lies just beyond.
        Box wider = box;
        const EdgeSums widerSums = Grow(wider, 3);
        if (wider.Area() > box.Area()) Offer(wider, widerSums);
    }

    EdgeSums TurnToTightestFit(Box& box) {
        constexpr int kTurns = 6;           // within a quarter turn
        constexpr float kLostPart = 0.45f;  // a square turned by 45 degrees fills half of its box; less is a fragment
        const Box first = box;
        for (int turn = 1; turn < kTurns; ++turn) {
            Box turned = CoreOf(first, -AngleOf(first.axis) + turn * kPi / 2 / kTurns);
            GrowToQuietZone(level_.magnitudes, turned, kQuietShare * strength_, 1);
            if (turned.Area() < box.Area() && turned.Area() > kLostPart * first.Area() && !IsTooLong(turned))
                box = turned;
        }
        return Grow(box);
    }

    // Makes a region of the box, unless its shape or content rules a symbol out.
    bool Offer(const Box& box, const EdgeSums& sums) {
        constexpr int kLeastEdges = 6;  // along both diagonals of the smallest symbols
        if (IsTooLong(box) || box.ShorterSide() < kLeastSide || sums.BarCoherence() > kMostBarCoherence) return false;
        const ZVQuad corners = box.Corners();
        const int edges = MeasureBars(level_.grey, corners[0], corners[2]).edges +
                          MeasureBars(level_.grey, corners[1], corners[3]).edges;
        if (edges < kLeastEdges) return false;

        const float balance = std::clamp(1.3f - 4 * std::abs(InkShare(level_.grey, box) - 0.5f), 0.2f, 1.f);
        const float regularity = std::min(1.f, 0.4f + sums.GridCoherence());
        const float detail = edges / (edges + 1.5f * kLeastEdges);
        const float squareness = std::pow(ZVPositiveDeviation(box.Width(), box.Height()), -0.3f);
        found_.push_back(
            {.corners = corners,
             .type = ZVRegionType::kMatrix,
             .angle = RegionAngle(corners[3] - corners[0]),
             .secondAngle = RegionAngle(corners[1] - corners[0]),
             .score = ScoreOf(sums),
             .promise = balance * regularity * detail * squareness * Isolation(level_.magnitudes, box, strength_)});
        return true;
    }

    const Level& level_;
    std::vector<bool> covered_;
    std::vector<int> inside_;
    float strength_ = 0;  // the mean edge strength around the current seed
    std::vector<ZVRegion> found_;
};

}  // namespace

std::vector<ZVRegion> FindMatrixRegions(const Level& level) { return MatrixSearch(level).Run(); }

}  // namespace NSZentrova::regions
