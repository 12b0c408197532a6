#include "imaging/regions/edge_cells.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "imaging/kernels/cell_sums.h"

namespace NSZentrova::regions {
namespace {

// One short straight edge marks about this many pixels.
constexpr int kBusyPixels = 8;

// Every other row, from the first, is enough, as neighbouring rows share two thirds of their Sobel window. A pixel
// stands for two.
constexpr int kRowStep = 2;

// What an edge pixel of magnitude 1 adds to the sums: the harmonics and the weight. Magnitudes are |gx| + |gy|, which
// overrates diagonal edges enough to turn a blurred grid by 45 degrees, so that is divided out.
const auto kHarmonicsOfBin = [] {
    ZVImageProcessing_SW_SIMD::AngleBinFigures table{};
    for (int bin = 0; bin < kAngleBins; ++bin) {
        const float angle = bin * kPi / kAngleBins;
        const float weight = 1 / (std::abs(std::cos(angle)) + std::abs(std::sin(angle)));
        const ZVPoint bars = Direction(2 * angle) * weight;
        const ZVPoint grid = Direction(4 * angle) * weight;
        table[bin] = {kRowStep * bars.x, kRowStep * bars.y, kRowStep * grid.x, kRowStep * grid.y, kRowStep * weight};
    }
    return table;
}();

EdgeSums FromFigures(const ZVImageProcessing_SW_SIMD::CellSums& sums) {
    const auto& figures = sums.figures;
    return {figures[0], figures[1], figures[2], figures[3], figures[4], static_cast<float>(kRowStep * sums.edgePixels)};
}

}  // namespace

void EdgeCells::Measure(const ZVImage& angles, const ZVImage& magnitudes, Deadline deadline) {
    // Cells are read whole. The image set pads every level so that they cover all of its content; a cell that would
    // reach beyond the image is left out rather than read past its last pixel.
    const auto cellsOver = [](int content, int size) { return std::min((content + kSide - 1) / kSide, size / kSide); };
    columns_ = cellsOver(magnitudes.contentWidth, magnitudes.width) + 2;
    rows_ = cellsOver(magnitudes.contentHeight, magnitudes.height) + 2;
    busy_.clear();
    surroundings_.clear();
    // Out of time, not even the storage is grown: the first large frame would fault in megabytes of cells for nothing.
    if (deadline.Passed()) {
        columns_ = rows_ = 0;
        return;
    }
    // Only the ring is cleared: the sums overwrite the rest.
    if (std::ssize(cells_) < Count()) cells_.resize(Count());
    std::fill_n(cells_.begin(), columns_, EdgeSums{});
    std::fill_n(cells_.begin() + Count() - columns_, columns_, EdgeSums{});
    band_.resize(columns_ - 2);
    for (int row = 1; row < rows_ - 1; ++row) {
        if (deadline.Passed()) {
            busy_.clear();
            return;
        }
        const std::size_t offset = (row - 1) * magnitudes.Stride() * kSide;
        ZVImageProcessing_SW_SIMD::SumEdgeCells(angles.pixels + offset, magnitudes.pixels + offset, magnitudes.width,
                                                kHarmonicsOfBin, band_);
        cells_[row * columns_] = cells_[(row + 1) * columns_ - 1] = {};
        for (int column = 1; column < columns_ - 1; ++column) {
            const int cell = row * columns_ + column;
            cells_[cell] = FromFigures(band_[column - 1]);
            if (cells_[cell].pixels >= kBusyPixels) busy_.push_back(cell);
        }
    }

    const auto offsets = NeighbourOffsets();
    for (const int cell : busy_) {
        EdgeSums sums = cells_[cell];
#pragma GCC unroll 8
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
