#include "imaging/regions/edge_cells.h"

#include <cstring>

#include "foundation/geometry.h"
#include "imaging/kernels/kernels.h"

namespace NSZentrova::regions {
namespace {

constexpr int kSide = EdgeCells::kSide;
// One short straight edge marks about this many pixels.
constexpr int kBusyPixels = 8;

struct alignas(16) Harmonics {
    std::array<float, 4> terms{};
};

const auto kHarmonicsOfBin = [] {
    std::array<Harmonics, kAngleBins> table;
    for (int bin = 0; bin < kAngleBins; ++bin) {
        const float angle = bin * kPi / kAngleBins;
        table[bin] = {{std::cos(2 * angle), std::sin(2 * angle), std::cos(4 * angle), std::sin(4 * angle)}};
    }
    return table;
}();

bool HasEdge(const uint8_t* magnitudes) {
    uint64_t eight = 0;
    std::memcpy(&eight, magnitudes, sizeof eight);
    return eight != 0;
}

EdgeSums SumCell(const uint8_t* angles, const uint8_t* magnitudes, int stride) {
    Harmonics sum;
    int weight = 0;
    int pixels = 0;
    for (int y = 0; y < kSide; ++y, angles += stride, magnitudes += stride) {
        if (!HasEdge(magnitudes)) continue;
        Harmonics row;
#pragma GCC unroll 8
        for (int x = 0; x < kSide; ++x) {
            for (int k = 0; k < 4; ++k) row.terms[k] += kHarmonicsOfBin[angles[x]].terms[k] * magnitudes[x];
            weight += magnitudes[x];
            pixels += magnitudes[x] != 0;
        }
        for (int k = 0; k < 4; ++k) sum.terms[k] += row.terms[k];
    }
    return {
        sum.terms[0], sum.terms[1], sum.terms[2], sum.terms[3], static_cast<float>(weight), static_cast<float>(pixels)};
}

}  // namespace

void EdgeCells::Measure(const ZVImage& angles, const ZVImage& magnitudes) {
    columns_ = (magnitudes.contentWidth + kSide - 1) / kSide + 2;
    rows_ = (magnitudes.contentHeight + kSide - 1) / kSide + 2;
    cells_.assign(columns_ * rows_, {});
    busy_.clear();
    for (int row = 1; row < rows_ - 1; ++row)
        for (int column = 1; column < columns_ - 1; ++column) {
            const std::size_t offset = ((row - 1) * magnitudes.Stride() + column - 1) * kSide;
            const int cell = row * columns_ + column;
            cells_[cell] = SumCell(angles.pixels + offset, magnitudes.pixels + offset, magnitudes.width);
            if (cells_[cell].pixels >= kBusyPixels) busy_.push_back(cell);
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
