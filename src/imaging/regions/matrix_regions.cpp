#include "imaging/regions/matrix_regions.h"

#include <algorithm>

#include "imaging/regions/bar_profile.h"

namespace NSZentrova::regions {
namespace {

constexpr float kSide = EdgeCells::kSide;
constexpr float kSeedDensity = 0.42f;  // edge pixels among those of a cell and its neighbours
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

// Pushes the sides outward in turn until each lies on a quiet line. A line inside a symbol is never quiet for long, as
// it crosses the modules' edges; a side that stopped goes on when the longer line it has become is busy again.
void GrowToQuietZone(const ZVImage& magnitudes, Box& box, float quiet) {
    constexpr float kStride = 2;  // a Sobel edge is at least this wide
    for (bool grew = true; grew && !IsTooLong(box);) {
        grew = false;
        for (int side = 0; side < 4; ++side)
            if (StrengthBeside(magnitudes, box, side, kStride) > quiet) {
                box.reach[side] += kStride;
                grew = true;
            }
    }
}

Box BoxAround(ZVPoint centre, const EdgeSums& sums, float reach) {
    return {centre, DirectionOnImage(sums.GridAngle()), {reach, reach, reach, reach}};
}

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

    std::vector<ZVRegion> Run() {
        std::vector<ZVRegion> found;
        std::size_t tried = 0;
        for (const int seed : Seeds()) {
            const int cell = level_.cells.Busy()[seed];
            if (covered_[cell]) continue;
            if (++tried > kMostSeeds) break;
            if (const auto region = GrowFrom(cell, level_.cells.Surroundings()[seed])) found.push_back(*region);
        }
        return found;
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
    EdgeSums Grow(Box& box, float strength) {
        GrowToQuietZone(level_.magnitudes, box, kQuietShare * strength);
        level_.cells.CellsInside(box.Corners(kSide / 4), inside_);
        EdgeSums sums;
        for (const int cell : inside_) {
            sums += level_.cells[cell];
            covered_[cell] = true;
        }
        return sums;
    }

    std::optional<ZVRegion> GrowFrom(int cell, const EdgeSums& around) {
        constexpr float kAligned = 0.04f;  // radians
        const float strength = around.weight / (9 * kSide * kSide);
        Box box = BoxAround(level_.cells.Centre(cell), around, 0.75f * kSide);
        EdgeSums sums = Grow(box, strength);
        // The whole box tells the direction better than the seed did.
        if (!IsTooLong(box) && ZVMinAnglesDifference2Pi(4 * sums.GridAngle(), 4 * around.GridAngle()) > 4 * kAligned) {
            box = BoxAround(box.Corners().Centre(), sums, std::min(box.Width(), box.Height()) / 4);
            sums = Grow(box, strength);
        }
        if (IsTooLong(box) || std::min(box.Width(), box.Height()) < kLeastSide ||
            sums.BarCoherence() > kMostBarCoherence)
            return std::nullopt;
        return Judge(box, sums, strength);
    }

    std::optional<ZVRegion> Judge(const Box& box, const EdgeSums& sums, float strength) const {
        constexpr int kLeastEdges = 6;  // along both diagonals of the smallest symbols
        const ZVQuad corners = box.Corners();
        const BarProfile falling = MeasureBars(level_.grey, corners[0], corners[2]);
        const BarProfile rising = MeasureBars(level_.grey, corners[1], corners[3]);
        const int edges = falling.edges + rising.edges;
        if (edges < kLeastEdges) return std::nullopt;

        const float balance = std::clamp(1.3f - 4 * std::abs(InkShare(level_.grey, box) - 0.5f), 0.1f, 1.f);
        const float promise = balance * Isolation(level_.magnitudes, box, strength) *
                              std::min(1.f, 0.35f + sums.GridCoherence()) * edges / (edges + kLeastEdges);
        return ZVRegion{.corners = corners,
                        .type = ZVRegionType::kMatrix,
                        .angle = RegionAngle(corners[3] - corners[0]),
                        .secondAngle = RegionAngle(corners[1] - corners[0]),
                        .score = ScoreOf(sums),
                        .sharpness = std::min(falling.contrastLoss, rising.contrastLoss),
                        .promise = promise};
    }

    const Level& level_;
    std::vector<bool> covered_;
    std::vector<int> inside_;
};

}  // namespace

std::vector<ZVRegion> FindMatrixRegions(const Level& level) { return MatrixSearch(level).Run(); }

}  // namespace NSZentrova::regions
