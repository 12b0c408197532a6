// What the kernels share. Highway compiles each kernel file once per instruction set, and this header with it, which is
// why its guard toggles.
#if defined(ZENTROVA_IMAGING_KERNELS_SIMD_H) == defined(HWY_TARGET_TOGGLE)
#ifdef ZENTROVA_IMAGING_KERNELS_SIMD_H
#undef ZENTROVA_IMAGING_KERNELS_SIMD_H
#else
#define ZENTROVA_IMAGING_KERNELS_SIMD_H
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// On the SVE_256 target, Highway's StoreMaskBits gives only the first 16 lanes of a vector of more bytes, so kernels
// that read a byte vector's mask as bits use vectors of at most this many bytes.
constexpr std::size_t kMostMaskBytes = HWY_TARGET == HWY_SVE_256 ? 16 : 64;

// Calls step(tag, i) for i from `first` to `end`: a whole vector of T at a time, and lane by lane for the rest.
template <class T, class Step>
HWY_INLINE void ForEachVector(std::ptrdiff_t first, std::ptrdiff_t end, Step step) {
    const hn::ScalableTag<T> whole;
    const auto lanes = static_cast<std::ptrdiff_t>(hn::Lanes(whole));
    std::ptrdiff_t i = first;
    for (; i + lanes <= end; i += lanes) step(whole, i);
    for (; i < end; ++i) step(hn::CappedTag<T, 1>(), i);
}

// The same for a step that may be repeated on a position, so that the rest is one more, overlapping vector.
template <class T, class Step>
HWY_INLINE void ForEachVectorOverlapping(std::ptrdiff_t first, std::ptrdiff_t end, Step step) {
    const hn::ScalableTag<T> whole;
    const auto lanes = static_cast<std::ptrdiff_t>(hn::Lanes(whole));
    if (end - first < lanes) return ForEachVector<T>(first, end, step);
    for (std::ptrdiff_t i = first; i < end; i += lanes) step(whole, std::min(i, end - lanes));
}

// Bytes into 16-bit lanes.
template <class D>
HWY_INLINE auto LoadWidened(D d, const uint8_t* bytes) {
    return hn::PromoteTo(d, hn::LoadU(hn::Rebind<uint8_t, D>(), bytes));
}

// 16-bit lanes, read as signed and clamped, into bytes.
template <class D, class V>
HWY_INLINE void StoreNarrowed(D /*d*/, V values, uint8_t* bytes) {
    const hn::Rebind<uint8_t, D> narrow;
    hn::StoreU(hn::DemoteTo(narrow, hn::BitCast(hn::RebindToSigned<D>(), values)), narrow, bytes);
}

// The mean, rounded down, without overflow.
template <class V>
HWY_INLINE V FloorMean(V a, V b) {
    return hn::Add(hn::And(a, b), hn::ShiftRight<1>(hn::Xor(a, b)));
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
