#include "imaging/regions/edge_cells.h"

#include <algorithm>
#include <cstring>

#include "foundation/geometry.h"
#include "imaging/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/regions/edge_cells.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#ifndef ZENTROVA_IMAGING_REGIONS_EDGE_CELLS_ONCE
#define ZENTROVA_IMAGING_REGIONS_EDGE_CELLS_ONCE
namespace NSZentrova::regions {
namespace {

constexpr int kSide = EdgeCells::kSide;
// Every other row, from the first, is enough, as neighbouring rows share two thirds of their Sobel window.
constexpr int kRowStep = 2;

// What an edge pixel of magnitude 1 adds to the sums, by angle bin: the four harmonics and the weight, each a table
// that vectors gather from. Magnitudes are |gx| + |gy|, which overrates diagonal edges enough to turn a blurred grid by
// 45 degrees, so that is divided out.
using HarmonicTables = std::array<std::array<float, kAngleBins>, 5>;

const HarmonicTables kHarmonicsOfBin = [] {
    HarmonicTables tables;
    for (int bin = 0; bin < kAngleBins; ++bin) {
        const float angle = bin * kPi / kAngleBins;
        const float weight = 1 / (std::abs(std::cos(angle)) + std::abs(std::sin(angle)));
        const ZVPoint bars = Direction(2 * angle) * weight;
        const ZVPoint grid = Direction(4 * angle) * weight;
        for (int term = 0; const float value : {bars.x, bars.y, grid.x, grid.y, weight}) tables[term++][bin] = value;
    }
    return tables;
}();

bool HasEdge(const uint8_t* magnitudes) {
    uint64_t eight = 0;
    std::memcpy(&eight, magnitudes, sizeof eight);
    return eight != 0;
}

}  // namespace
}  // namespace NSZentrova::regions
#endif

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::regions::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// The sums of the cells of one row of the grid, from the first column to the last but one. A vector holds one row of a
// cell, or part of one.
void SumCellRow(const uint8_t* angles, const uint8_t* magnitudes, std::ptrdiff_t stride, int cells,
                const HarmonicTables& tables, EdgeSums* sums) {
    const hn::CappedTag<float, kSide> d;
    const hn::Rebind<int32_t, decltype(d)> di;
    const hn::Rebind<uint8_t, decltype(d)> bytes;
    const auto lanes = static_cast<int>(hn::Lanes(d));
    for (int cell = 0; cell < cells; ++cell, angles += kSide, magnitudes += kSide) {
        std::array<hn::Vec<decltype(d)>, 5> terms;
        terms.fill(hn::Zero(d));
        auto pixels = hn::Zero(d);
        bool busy = false;
        for (int y = 0; y < kSide; y += kRowStep) {
            if (!HasEdge(magnitudes + y * stride)) continue;
            busy = true;
            for (int x = 0; x < kSide; x += lanes) {
                const auto bins = hn::PromoteTo(di, hn::LoadU(bytes, angles + y * stride + x));
                const auto magnitude =
                    hn::ConvertTo(d, hn::PromoteTo(di, hn::LoadU(bytes, magnitudes + y * stride + x)));
                for (std::size_t k = 0; k < terms.size(); ++k)
                    terms[k] = hn::MulAdd(hn::GatherIndex(d, tables[k].data(), bins), magnitude, terms[k]);
                pixels = hn::Add(pixels, hn::IfThenElseZero(hn::Gt(magnitude, hn::Zero(d)), hn::Set(d, kRowStep)));
            }
        }
        if (!busy) {
            sums[cell] = {};
            continue;
        }
        const auto total = [&](auto v) { return hn::GetLane(hn::SumOfLanes(d, v)); };
        sums[cell] = {kRowStep * total(terms[0]), kRowStep * total(terms[1]), kRowStep * total(terms[2]),
                      kRowStep * total(terms[3]), kRowStep * total(terms[4]), total(pixels)};
    }
}

}  // namespace NSZentrova::regions::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova::regions {
namespace {

// One short straight edge marks about this many pixels.
constexpr int kBusyPixels = 8;

HWY_EXPORT(SumCellRow);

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
        const std::size_t offset = (row - 1) * magnitudes.Stride() * kSide;
        HWY_DYNAMIC_DISPATCH(SumCellRow)
        (angles.pixels + offset, magnitudes.pixels + offset, magnitudes.width, columns_ - 2, kHarmonicsOfBin,
         &cells_[row * columns_ + 1]);
        for (int cell = row * columns_ + 1; cell < (row + 1) * columns_ - 1; ++cell)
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
#endif
