// Halving and doubling.
#include <vector>

#include "imaging/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each instruction set, so the path must
// stay this file's own.
#define HWY_TARGET_INCLUDE "imaging/kernels/scaling.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// Each 16-bit lane holds two neighbouring pixels.
void HalveRows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int count) {
    // A repeated position reads its source pixels again, so `out` must not overlap either row.
    ForEachVectorOverlapping<uint16_t>(0, count, [=](auto d, std::ptrdiff_t x) HWY_ATTR {
        const auto meanOfPairs = [&](const uint8_t* row) HWY_ATTR {
            auto pairs = hn::Zero(d);
            if constexpr (hn::MaxLanes(d) == 1)
                pairs = hn::Set(d, row[2 * x] | row[2 * x + 1] << 8);
            else
                pairs = hn::BitCast(d, hn::LoadU(hn::Repartition<uint8_t, decltype(d)>(), row + 2 * x));
            // Two bytes add up to at most 510, which a lane holds. This mean and that of the two
            // rows each round down: 1, 2 above 2, 3 give 1 and 2, then 1, where dividing the sum
            // of 8 once by 4 gives 2.
            return hn::ShiftRight<1>(hn::Add(hn::And(pairs, hn::Set(d, 0xFF)), hn::ShiftRight<8>(pairs)));
        };
        StoreNarrowed(d, hn::ShiftRight<1>(hn::Add(meanOfPairs(upper), meanOfPairs(lower))), out + x);
    });
}

// A quarter of the way from `own` to `neighbour`.
template <class V>
HWY_INLINE V Lean(V own, V neighbour) {
    // Own 100 and neighbour 200 give 150, then 125. Equal inputs come back unchanged, which
    // ScaleUp2x uses for the outermost rows.
    return FloorMean(FloorMean(own, neighbour), own);
}

// Writes two pixels for each of `count`; the row has a readable pixel before its first and after its last.
void DoubleRow(const uint8_t* row, uint8_t* out, int count) {
    ForEachVectorOverlapping<uint8_t>(0, count, [=](auto d, std::ptrdiff_t x) HWY_ATTR {
        const auto own = hn::LoadU(d, row + x);
        // The left one of each two leans left, the other right: 100 between 60 and 200 becomes 90
        // and 125.
        hn::StoreInterleaved2(Lean(own, hn::LoadU(d, row + x - 1)), Lean(own, hn::LoadU(d, row + x + 1)), d,
                              out + 2 * x);
    });
}

void LeanRow(const uint8_t* own, const uint8_t* neighbour, uint8_t* out, int count) {
    ForEachVectorOverlapping<uint8_t>(0, count, [=](auto d, std::ptrdiff_t x) HWY_ATTR {
        hn::StoreU(Lean(hn::LoadU(d, own + x), hn::LoadU(d, neighbour + x)), d, out + x);
    });
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(HalveRows);
HWY_EXPORT(DoubleRow);
HWY_EXPORT(LeanRow);

namespace ZVImageProcessing_SW_SIMD {
namespace {

// The last columns of a doubled image, from source column `first` on: doubled onto the even pixels, then averaged with
// the row above.
void DoubleLastColumns(const ZVImage& source, ZVImage& doubled, int first) {
    // Rows must go downwards, since row 2y averages in row 2y - 1. At an even x, 100 above 200 in
    // a source of two rows becomes 100, 125, 162 and 200.
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.Row(y);
        const uint8_t* below = source.Row(std::min(y + 1, source.height - 1));
        for (int x = 2 * first; x < doubled.width; ++x) {
            // At an even x both are the same source pixel; an odd x lies between two, or repeats
            // the last column.
            const int left = x / 2;
            const int right = std::min((x + 1) / 2, source.width - 1);
            const int even = (row[left] + row[right]) / 2;
            const int odd = (row[left] + row[right] + below[left] + below[right]) / 4;
            doubled.At(x, 2 * y) = y == 0 ? even : (doubled.At(x, 2 * y - 1) + even) / 2;
            doubled.At(x, 2 * y + 1) = (even + odd) / 2;
        }
    }
}

}  // namespace

void ScaleDown2x(const ZVImage& source, ZVImage& half) {
    half.Reset(source.width / 2, source.height / 2);
    half.contentWidth = source.contentWidth / 2;
    half.contentHeight = source.contentHeight / 2;
    // Taken from the width alone, so that the rounding changes at the same column for every vector
    // length. Of a width of 101, the kernel makes 48 columns and the loop the other 2; the odd
    // last column is dropped.
    const int vectorColumns = source.width / 32 * 16;
    for (int y = 0; y < half.height; ++y) {
        const uint8_t* upper = source.Row(2 * y);
        const uint8_t* lower = source.Row(2 * y + 1);
        HWY_DYNAMIC_DISPATCH(HalveRows)(upper, lower, half.Row(y), vectorColumns);
        for (int x = vectorColumns; x < half.width; ++x)
            half.At(x, y) = (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1]) / 4;
    }
}

void ScaleUp2x(const ZVImage& source, ZVImage& doubled) {
    doubled.Reset(2 * source.width, 2 * source.height);
    doubled.contentWidth = 2 * source.contentWidth;
    doubled.contentHeight = 2 * source.contentHeight;
    // Without rows, the last `lean` would write to row -1.
    if (source.Empty()) return;

    // The kernel reads a right neighbour, so it must stop before the last source column: a width
    // of 20 gives 15, and one under 8 leaves everything to DoubleLastColumns.
    const int vectorColumns = std::max(source.width / 8 * 8 - 1, 0);
    std::vector<uint8_t> padded(source.width + 1);
    std::vector<uint8_t> above(doubled.width);
    std::vector<uint8_t> current(doubled.width);
    const auto lean = [&](const std::vector<uint8_t>& own, const std::vector<uint8_t>& neighbour, int row) {
        HWY_DYNAMIC_DISPATCH(LeanRow)(own.data(), neighbour.data(), doubled.Row(row), 2 * vectorColumns);
    };
    for (int y = 0; y < source.height; ++y) {
        padded[0] = source.At(0, y);
        std::copy_n(source.Row(y), source.width, padded.begin() + 1);
        std::swap(above, current);
        HWY_DYNAMIC_DISPATCH(DoubleRow)(padded.data() + 1, current.data(), vectorColumns);
        // Row 2y - 1 belongs to the source row above but leans towards this one, so it has to wait
        // until this one is doubled.
        if (y > 0) lean(above, current, 2 * y - 1);
        lean(current, y > 0 ? above : current, 2 * y);
    }
    lean(current, current, doubled.height - 1);
    DoubleLastColumns(source, doubled, vectorColumns);
}

}  // namespace ZVImageProcessing_SW_SIMD

}  // namespace NSZentrova
#endif
