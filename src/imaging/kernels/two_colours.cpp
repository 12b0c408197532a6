/*
 * Turns greys into dark-or-light bits, either at 32 interpolated points along a slanted line or at
 * the neighbouring pixels of a row. The public functions at the end turn away images that are too
 * small and call the kernel for the processor's instruction set. Both sampling kernels get their
 * greys from SampleLanes; one also keeps them, so that MaskOfGreys can apply another threshold
 * without reading the image again. A grey equal to the threshold is light in the masks but dark in
 * the row scan.
 */
#include "imaging/kernels/two_colours.h"

#include <array>
#include <bit>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/two_colours.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// The first lane is the lowest bit. For vectors of up to 64 lanes.
template <class D, class Mask>
HWY_INLINE uint64_t BitsOf(D d, Mask mask) {
    static_assert(std::endian::native == std::endian::little);
    std::array<uint8_t, sizeof(uint64_t)> bytes{};
    // Fewer than 64 lanes need not fill all eight bytes; the rest stay zero from the
    // initialisation.
    hn::StoreMaskBits(d, mask, bytes.data());
    return std::bit_cast<uint64_t>(bytes);
}

// Gives `use` the interpolated greys at start + i * step for the lanes of `d` from `first` on, and which of them are at
// least a pixel inside the image. The others read the top left pixel. (Scalable vectors cannot be kept in a struct, so
// they are handed on rather than returned together.)
template <class D, class Use>
HWY_INLINE void SampleLanes(D d, const ZVImage& image, const ZVPoint& start, const ZVPoint& step, int first, Use use) {
    const hn::RebindToSigned<decltype(d)> di;
    const auto one = hn::Set(d, 1);
    // Four pixels are fetched as one number. The lower four end at the pair, so that neither four leave the image.
    const auto* upperWords = reinterpret_cast<const int32_t*>(image.pixels);
    // Rows must follow each other without padding, as offsets count `image.width` pixels a row.
    // The wanted lower pair is the last two of its four bytes, hence the shift by 16 below; at the
    // furthest offset it ends on the last pixel of the image.
    const auto* lowerWords = reinterpret_cast<const int32_t*>(image.pixels + image.width - 2);
    const auto between = [&](auto pair, auto fraction) HWY_ATTR {
        const auto left = hn::ConvertTo(d, hn::And(pair, hn::Set(di, 0xFF)));
        const auto right = hn::ConvertTo(d, hn::And(hn::ShiftRight<8>(pair), hn::Set(di, 0xFF)));
        return hn::MulAdd(hn::Sub(right, left), fraction, left);
    };
    // Each position is worked out from its sample number, so no rounding error builds up along the
    // line.
    const auto index = hn::Iota(d, first);
    auto x = hn::MulAdd(index, hn::Set(d, step.x), hn::Set(d, start.x));
    auto y = hn::MulAdd(index, hn::Set(d, step.y), hn::Set(d, start.y));
    // The upper limits leave a right and a lower neighbour for each sample. Points outside become
    // 0 before they are converted, so that no offset leaves the image.
    const auto inside = hn::And(hn::And(hn::Ge(x, one), hn::Le(x, hn::Set(d, image.width - 2))),
                                hn::And(hn::Ge(y, one), hn::Le(y, hn::Set(d, image.height - 2))));
    x = hn::IfThenElseZero(inside, x);
    y = hn::IfThenElseZero(inside, y);
    const auto column = hn::ConvertTo(di, x);
    const auto row = hn::ConvertTo(di, y);
    const auto offset = hn::Add(hn::Mul(row, hn::Set(di, image.width)), column);
    // Conversion cuts off the fraction, and this gets it back: x = 2.25 is column 2 and 0.25
    // across, so 100 and 140 give 110.
    const auto across = hn::Sub(x, hn::ConvertTo(d, column));
    const auto upper = between(hn::GatherOffset(di, upperWords, offset), across);
    const auto lower = between(hn::ShiftRight<16>(hn::GatherOffset(di, lowerWords, offset)), across);
    use(hn::MulAdd(hn::Sub(lower, upper), hn::Sub(y, hn::ConvertTo(d, row)), upper), inside);
}

constexpr int kSamples = ZVImageProcessing_SW_SIMD::kSamplesPerMask;
using SampleTag = hn::CappedTag<float, kSamples>;

uint32_t CompareSamples(const ZVImage& image, const ZVPoint& start, const ZVPoint& step, float threshold, bool light) {
    const SampleTag d;
    uint32_t bits = 0;
    // The lane count is a power of two of at most 32, so the vectors end exactly at the last
    // sample and the shifted bits fit the mask.
    for (int first = 0; first < kSamples; first += static_cast<int>(hn::Lanes(d))) {
        SampleLanes(d, image, start, step, first, [&](auto grey, auto inside) HWY_ATTR {
            const auto dark = hn::Lt(grey, hn::Set(d, threshold));
            // AndNot inverts its first argument: light means not dark, yet still inside.
            bits |= BitsOf(d, light ? hn::AndNot(dark, inside) : hn::And(dark, inside)) << first;
        });
    }
    return bits;
}

uint32_t KeepSamples(const ZVImage& image, const ZVPoint& start, const ZVPoint& step, float threshold, bool light,
                     float* greys, uint32_t& inside) {
    const SampleTag d;
    uint32_t bits = 0;
    inside = 0;
    for (int first = 0; first < kSamples; first += static_cast<int>(hn::Lanes(d))) {
        SampleLanes(d, image, start, step, first, [&](auto grey, auto inImage) HWY_ATTR {
            // Greys of points outside are stored too; only `inside` tells them apart.
            hn::StoreU(grey, d, greys + first);
            inside |= BitsOf(d, inImage) << first;
            const auto dark = hn::Lt(grey, hn::Set(d, threshold));
            bits |= BitsOf(d, light ? hn::AndNot(dark, inImage) : hn::And(dark, inImage)) << first;
        });
    }
    return bits;
}

uint32_t CompareGreys(const float* greys, float threshold) {
    const SampleTag d;
    uint32_t bits = 0;
    for (int first = 0; first < kSamples; first += static_cast<int>(hn::Lanes(d)))
        bits |= BitsOf(d, hn::Lt(hn::LoadU(d, greys + first), hn::Set(d, threshold))) << first;
    return bits;
}

int ListChanges(const uint8_t* row, int first, int end, uint8_t threshold, int* changes) {
    const hn::CappedTag<uint8_t, kMostMaskBytes> d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const auto isDark = [&](int x) HWY_ATTR {
        // The subtraction stops at 0, so it gives 0 just for pixels up to the threshold: at 100, a
        // pixel of 100 gives 0 and one of 101 gives 1.
        return hn::Eq(hn::SaturatedSub(hn::LoadU(d, row + x), hn::Set(d, threshold)), hn::Zero(d));
    };
    int count = 0;
    int x = first;
    // A set bit is a pixel that differs from the one before, which is why `first` must be at least
    // 1. Clearing the lowest bit each time keeps the changes in rising order: bits 2 and 4 give x
    // + 2, then x + 4.
    for (; x + lanes <= end; x += lanes)
        for (uint64_t bits = BitsOf(d, hn::Xor(isDark(x), isDark(x - 1))); bits != 0; bits &= bits - 1)
            changes[count++] = x + std::countr_zero(bits);
    for (; x < end; ++x) {
        // Written without a branch, and kept only if `count` moves on; otherwise the next x
        // overwrites it. So a slot past the returned count may be written, though never more slots
        // than there are x.
        changes[count] = x;
        count += (row[x] <= threshold) != (row[x - 1] <= threshold);
    }
    return count;
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(CompareSamples);
HWY_EXPORT(KeepSamples);
HWY_EXPORT(CompareGreys);
HWY_EXPORT(ListChanges);

namespace ZVImageProcessing_SW_SIMD {

uint32_t MaskOfSamples(const ZVImage& image, ZVPoint start, ZVPoint step, float threshold, bool light) {
    // No point of a smaller image is a pixel inside it, and SampleLanes would still load the
    // pixels at the top left.
    if (image.width < 3 || image.height < 3) return 0;
    return HWY_DYNAMIC_DISPATCH(CompareSamples)(image, start, step, threshold, light);
}

uint32_t MaskOfSamples(const ZVImage& image, ZVPoint start, ZVPoint step, float threshold, bool light,
                       SampleGreys& kept) {
    // Set before the early return, so that MaskOfGreys gives 0 for such an image as well.
    kept.inside = 0;
    if (image.width < 3 || image.height < 3) return 0;
    return HWY_DYNAMIC_DISPATCH(KeepSamples)(image, start, step, threshold, light, kept.greys.data(), kept.inside);
}

uint32_t MaskOfGreys(const SampleGreys& samples, float threshold, bool light) {
    const uint32_t dark = HWY_DYNAMIC_DISPATCH(CompareGreys)(samples.greys.data(), threshold);
    // Inverting also sets the bits of points outside, so `inside` must be applied last: dark 0011
    // and inside 0111 give 0100 for light.
    return (light ? ~dark : dark) & samples.inside;
}

int FindColourChanges(const uint8_t* row, int first, int end, uint8_t threshold, std::span<int> changes) {
    return HWY_DYNAMIC_DISPATCH(ListChanges)(row, first, end, threshold, changes.data());
}

}  // namespace ZVImageProcessing_SW_SIMD
}  // namespace NSZentrova
#endif
