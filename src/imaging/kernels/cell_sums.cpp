#include "imaging/kernels/cell_sums.h"

#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/cell_sums.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

using ZVImageProcessing_SW_SIMD::AngleBinFigures;
using ZVImageProcessing_SW_SIMD::CellSums;
constexpr int kSide = ZVImageProcessing_SW_SIMD::kCellSide;
constexpr int kFigures = 8;

// Whether any of a cell's row of magnitudes is above 0.
HWY_INLINE bool HasEdge(const uint8_t* magnitudes) {
    uint64_t row = 0;
    std::memcpy(&row, magnitudes, sizeof row);
    return row != 0;
}

// Adds one row of a cell. A lane holds one figure, so that each figure is summed pixel by pixel, as scalar code would.
HWY_INLINE void AddRow(const uint8_t* angles, const uint8_t* magnitudes, const AngleBinFigures& figures,
                       CellSums& sums) {
    const hn::CappedTag<float, kSide> d;
    const hn::Rebind<int32_t, decltype(d)> wide;
    const hn::Rebind<uint8_t, decltype(d)> narrow;
    const auto lanes = static_cast<int>(hn::Lanes(d));
    HWY_ALIGN float weights[kSide];
    for (int x = 0; x < kSide; x += lanes) {
        const auto magnitude = hn::PromoteTo(wide, hn::LoadU(narrow, magnitudes + x));
        sums.edgePixels += static_cast<int>(hn::CountTrue(wide, hn::Gt(magnitude, hn::Zero(wide))));
        hn::Store(hn::ConvertTo(d, magnitude), d, weights + x);
    }
    for (int first = 0; first < kFigures; first += lanes) {
        auto sum = hn::LoadU(d, sums.figures.data() + first);
#pragma GCC unroll 8
        for (int x = 0; x < kSide; ++x)
            sum = hn::Add(sum, hn::Mul(hn::LoadU(d, figures[angles[x]].data() + first), hn::Set(d, weights[x])));
        hn::StoreU(sum, d, sums.figures.data() + first);
    }
}

// Row by row across the band, so that the sums of neighbouring cells are made side by side rather than one after
// another.
void SumEdgeCells(const uint8_t* angles, const uint8_t* magnitudes, std::ptrdiff_t stride,
                  const AngleBinFigures& figures, CellSums* cells, std::size_t count) {
    std::fill_n(cells, count, CellSums{});
    for (int y = 0; y < kSide; y += 2, angles += 2 * stride, magnitudes += 2 * stride)
        for (std::size_t cell = 0; cell < count; ++cell) {
            const std::size_t x = cell * kSide;
            if (HasEdge(magnitudes + x)) AddRow(angles + x, magnitudes + x, figures, cells[cell]);
        }
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(SumEdgeCells);

void ZVImageProcessing_SW_SIMD::SumEdgeCells(const uint8_t* angles, const uint8_t* magnitudes, std::ptrdiff_t stride,
                                             const AngleBinFigures& figures, std::span<CellSums> cells) {
    HWY_DYNAMIC_DISPATCH(SumEdgeCells)(angles, magnitudes, stride, figures, cells.data(), cells.size());
}

}  // namespace NSZentrova
#endif
