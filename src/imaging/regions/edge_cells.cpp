#include "imaging/regions/edge_cells.h"

#include <algorithm>
#include <cstring>

#include "foundation/geometry.h"
#include "imaging/kernels/kernels.h"

namespace NSZentrova::regions {
namespace {

constexpr int kSide = EdgeCells::kSide;
// One short straight edge marks about this many pixels.
constexpr int kBusyPixels = 8;

// What an edge pixel of magnitude 1 adds to the sums. Magnitudes are |gx| + |gy|, which overrates diagonal edges enough
// to turn a blurred grid by 45 degrees, so that is divided out.
struct alignas(16) Harmonics {
    std::array<float, 4> terms{};
    float weight = 0;
};

const auto kHarmonicsOfBin = [] {
    std::array<Harmonics, kAngleBins> table;
    for (int bin = 0; bin < kAngleBins; ++bin) {
        const float angle = bin * kPi / kAngleBins;
        const float weight = 1 / (std::abs(std::cos(angle)) + std::abs(std::sin(angle)));
        const ZVPoint bars = Direction(2 * angle) * weight;
        const ZVPoint grid = Direction(4 * angle) * weight;
        table[bin] = {{bars.x, bars.y, grid.x, grid.y}, weight};
    }
    return table;
}();

bool HasEdge(const uint8_t* magnitudes) {
    uint64_t eight = 0;
    std::memcpy(&eight, magnitudes, sizeof eight);
    return eight != 0;
}

// Every other row, from the first, is enough, as neighbouring rows share two thirds of their Sobel window.
EdgeSums SumCell(const uint8_t* angles, const uint8_t* magnitudes, int stride) {
    constexpr int kRowStep = 2;
    Harmonics sum;
    int pixels = 0;
    for (int y = 0; y < kSide; y += kRowStep, angles += kRowStep * stride, magnitudes += kRowStep * stride) {
        if (!HasEdge(magnitudes)) continue;
#pragma GCC unroll 8
        for (int x = 0; x < kSide; ++x) {
            const Harmonics& unit = kHarmonicsOfBin[angles[x]];
            const float magnitude = kRowStep * magnitudes[x];
            for (int k = 0; k < 4; ++k) sum.terms[k] += unit.terms[k] * magnitude;
            sum.weight += unit.weight * magnitude;
            pixels += magnitudes[x] != 0 ? kRowStep : 0;
        }
    }
    return {sum.terms[0], sum.terms[1], sum.terms[2], sum.terms[3], sum.weight, static_cast<float>(pixels)};
}

}  // namespace

void EdgeCells::Measure(const ZVImage& angles, const ZVImage& magnitudes) {
    columns_ = (magnitudes.contentWidth + kSide - 1) / kSide + 2;
    rows_ = (magnitudes.contentHeight + kSide - 1) / kSide + 2;
    // Only the ring is cleared: the sums overwrite the rest.
    cells_.resize(columns_ * rows_);
    std::fill_n(cells_.begin(), columns_, EdgeSums{});
    std::fill_n(cells_.end() - columns_, columns_, EdgeSums{});
    busy_.clear();
    for (int row = 1; row < rows_ - 1; ++row) {
        cells_[row * columns_] = cells_[(row + 1) * columns_ - 1] = {};
        for (int column = 1; column < columns_ - 1; ++column) {
            const std::size_t offset = ((row - 1) * magnitudes.Stride() + column - 1) * kSide;
            const int cell = row * columns_ + column;
            cells_[cell] = SumCell(angles.pixels + offset, magnitudes.pixels + offset, magnitudes.width);
            if (cells_[cell].pixels >= kBusyPixels) busy_.push_back(cell);
        }
    }

    surroundings_.clear();
    const auto offsets = NeighbourOffsets();
    for (const int cell : busy_) {
        EdgeSums sums = cells_[cell];
        for (const int offset : offsets) sums += cells_[cell + offset];
        surroundings_.push_back(sums);
    }
}

void EdgeCells::CellsInside(const ZVQuad& quad, std::vector<int>& inside) const {
    inside.clear();
    const ZVQuad inCells = (quad + -Centre(0)) * (1.f / kSide);
    const ZVRect box = ZVPointsToRectangle(inCells);
    for (int row = std::max(Truncate(box.y) + 1, 1); row <= std::min(Truncate(box.Max().y), rows_ - 2); ++row) {
        ZVPoint left = ToPoint({1, row});
        ZVPoint right = ToPoint({columns_ - 2, row});
        if (!ZVCropLineToRect(left, right, inCells)) continue;
        for (int column = Truncate(std::ceil(left.x)); column <= Truncate(right.x); ++column)
            inside.push_back(row * columns_ + column);
    }
}

}  // namespace NSZentrova::regions
