// Edge direction and strength.
#include "imaging/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/gradients.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// The bin of atan(gx / gy), folded into half a turn. Instead of dividing, it counts the bin borders whose tangent the
// ratio exceeds, which stays in 16-bit lanes.
template <class D, class V>
HWY_INLINE V AngleBin(D d, V gx, V gy) {
    // tan(2.5 + 5 k degrees) * 2^15, up to 45 degrees.
    constexpr int16_t kBorders[] = {1431, 4314, 7264, 10332, 13573, 17058, 20876, 25144, 30026};
    const V x = hn::Abs(gx);
    const V y = hn::Abs(gy);
    const V smaller = hn::ShiftLeft<4>(hn::Min(x, y));
    const V larger = hn::ShiftLeft<5>(hn::Max(x, y));
    V bin = hn::Zero(d);
#pragma GCC unroll 9
    for (const int16_t border : kBorders)
        bin = hn::Sub(bin, hn::VecFromMask(d, hn::Gt(smaller, hn::MulHigh(larger, hn::Set(d, border)))));
    bin = hn::IfThenElse(hn::Gt(x, y), hn::Sub(hn::Set(d, kAngleBins / 2), bin), bin);
    const auto falling = hn::And(hn::Lt(hn::Xor(gx, gy), hn::Zero(d)), hn::Gt(bin, hn::Zero(d)));
    return hn::IfThenElse(falling, hn::Sub(hn::Set(d, kAngleBins), bin), bin);
}

// Columns 1 to `last` of the row between `above` and `below`.
void SobelRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* angles, uint8_t* magnitudes,
              int last) {
    constexpr int16_t kNoise = 100;               // a step of 25 greys
    constexpr int16_t kMagnitudeScale = 26 << 9;  // 26 / 128 as a 16-bit fraction
    ForEachVectorOverlapping<int16_t>(1, last + 1, [=](auto d, std::ptrdiff_t x) HWY_ATTR {
        const auto falling = hn::Sub(LoadWidened(d, below + x + 1), LoadWidened(d, above + x - 1));
        const auto rising = hn::Sub(LoadWidened(d, above + x + 1), LoadWidened(d, below + x - 1));
        const auto across = hn::Sub(LoadWidened(d, row + x + 1), LoadWidened(d, row + x - 1));
        const auto down = hn::Sub(LoadWidened(d, below + x), LoadWidened(d, above + x));
        const auto gx = hn::Add(hn::Add(falling, rising), hn::ShiftLeft<1>(across));
        const auto gy = hn::Add(hn::Sub(falling, rising), hn::ShiftLeft<1>(down));
        const auto strength = hn::Add(hn::Abs(gx), hn::Abs(gy));
        const auto isEdge = hn::Gt(strength, hn::Set(d, kNoise));
        StoreNarrowed(d, hn::IfThenElseZero(isEdge, hn::MulHigh(strength, hn::Set(d, kMagnitudeScale))),
                      magnitudes + x);
        StoreNarrowed(d, hn::AllFalse(d, isEdge) ? hn::Zero(d) : hn::IfThenElseZero(isEdge, AngleBin(d, gx, gy)),
                      angles + x);
    });
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(SobelRow);

void ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(const ZVImage& grey, ZVImage& angles,
                                                             ZVImage& magnitudes) {
    angles.ResetLike(grey);
    magnitudes.ResetLike(grey);
    if (grey.Empty()) return;
    const int lastRow = (grey.height - 2) / 6 * 6;
    const int lastColumn = std::min(grey.width / 16 * 16, grey.width - 2);
    for (int y = 0; y < grey.height; ++y) {
        const int computed = y >= 1 && y <= lastRow ? std::max(lastColumn, 0) : 0;
        if (computed > 0) HWY_DYNAMIC_DISPATCH(SobelRow)
        (grey.Row(y - 1), grey.Row(y), grey.Row(y + 1), angles.Row(y), magnitudes.Row(y), computed);
        for (uint8_t* row : {angles.Row(y), magnitudes.Row(y)}) {
            row[0] = 0;
            std::fill(row + computed + 1, row + grey.width, 0);
        }
    }
}

}  // namespace NSZentrova
#endif
