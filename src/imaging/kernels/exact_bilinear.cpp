#include "imaging/kernels/exact_bilinear.h"

#include <array>
#include <bit>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/exact_bilinear.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// Bilinear's clamp to 0 and `last`, under which NaN becomes 0.
template <class D, class V>
HWY_INLINE V ClampedAsBilinear(D d, V value, V last) {
    return hn::IfThenElseZero(hn::Gt(value, hn::Zero(d)), hn::IfThenElse(hn::Lt(value, last), value, last));
}

// Each lane's pixel at `offset` and the one after it, as the two low bytes, read as four. Past a row's last pixel comes
// the next row's first, which Bilinear weighs by zero. No read goes beyond `lastWord`, not even in the lanes beyond a
// partial vector's, which some instruction sets gather too.
template <class DI, class VI>
HWY_INLINE VI PixelPairs(DI di, const ZVImage& picture, VI offset, VI lastWord) {
    return hn::GatherOffset(di, reinterpret_cast<const int32_t*>(picture.pixels), hn::Min(offset, lastWord));
}

// From the left pixel of each pair towards the right one by `share`.
template <class D, class VI>
HWY_INLINE hn::Vec<D> Blend(D d, VI pairs, hn::Vec<D> share) {
    const hn::RebindToSigned<D> di;
    const auto left = hn::ConvertTo(d, hn::And(pairs, hn::Set(di, 0xFF)));
    const auto right = hn::ConvertTo(d, hn::And(hn::ShiftRight<8>(pairs), hn::Set(di, 0xFF)));
    return hn::Add(left, hn::Mul(hn::Sub(right, left), share));
}

// Lane by lane, for samples whose four pixels would run past the picture's last, and in pictures of fewer than four.
template <class D, class V>
HWY_NOINLINE V BilinearOneByOne(D d, const ZVImage& picture, V x, V y) {
    constexpr std::size_t kMostLanes = hn::MaxLanes(d);
    alignas(64) std::array<float, kMostLanes> xs;
    alignas(64) std::array<float, kMostLanes> ys;
    alignas(64) std::array<float, kMostLanes> greys;
    hn::Store(x, d, xs.data());
    hn::Store(y, d, ys.data());
    for (std::size_t i = 0; i < hn::Lanes(d); ++i) greys[i] = Bilinear(picture, {xs[i], ys[i]});
    return hn::Load(d, greys.data());
}

// Bilinear, step by step, in each lane. On the last column or row the weight of the pixels beyond is zero.
template <class D, class V>
HWY_INLINE V BilinearAt(D d, const ZVImage& picture, V x, V y) {
    const hn::RebindToSigned<D> di;
    x = ClampedAsBilinear(d, x, hn::Set(d, static_cast<float>(picture.width - 1)));
    y = ClampedAsBilinear(d, y, hn::Set(d, static_cast<float>(picture.height - 1)));
    const auto column = hn::ConvertTo(di, x);
    const auto row = hn::ConvertTo(di, y);
    const auto width = hn::Set(di, picture.width);
    const auto lowerRow = hn::Min(hn::Add(row, hn::Set(di, 1)), hn::Set(di, picture.height - 1));
    const auto upperOffset = hn::Add(hn::Mul(row, width), column);
    const auto lowerOffset = hn::Add(hn::Mul(lowerRow, width), column);
    const auto lastWord = hn::Set(di, picture.width * picture.height - 4);
    if (!hn::AllFalse(di, hn::Gt(lowerOffset, lastWord))) return BilinearOneByOne(d, picture, x, y);
    const auto towardRight = hn::Sub(x, hn::ConvertTo(d, column));
    const auto upper = Blend(d, PixelPairs(di, picture, upperOffset, lastWord), towardRight);
    const auto lower = Blend(d, PixelPairs(di, picture, lowerOffset, lastWord), towardRight);
    return hn::Add(upper, hn::Mul(hn::Sub(lower, upper), hn::Sub(y, hn::ConvertTo(d, row))));
}

void ExactSamples(const ZVImage& picture, ZVPoint start, ZVPoint step, float* samples, std::ptrdiff_t count) {
    ForEachVectorOverlapping<float>(0, count, [&](auto d, std::ptrdiff_t first) HWY_ATTR {
        const auto index = hn::Iota(d, static_cast<float>(first));
        const auto x = hn::Add(hn::Set(d, start.x), hn::Mul(hn::Set(d, step.x), index));
        const auto y = hn::Add(hn::Set(d, start.y), hn::Mul(hn::Set(d, step.y), index));
        hn::StoreU(BilinearAt(d, picture, x, y), d, samples + first);
    });
}

void ExactSamplesAt(const ZVImage& picture, const float* xs, const float* ys, float* samples, std::ptrdiff_t count) {
    ForEachVectorOverlapping<float>(0, count, [&](auto d, std::ptrdiff_t first) HWY_ATTR {
        hn::StoreU(BilinearAt(d, picture, hn::LoadU(d, xs + first), hn::LoadU(d, ys + first)), d, samples + first);
    });
}

void SegmentMeans(const ZVImage& picture, const float* startX, const float* startY, const float* acrossX,
                  const float* acrossY, std::ptrdiff_t count, const float* shares, int shareCount, float* means) {
    ForEachVectorOverlapping<float>(0, count, [&](auto d, std::ptrdiff_t i) HWY_ATTR {
        const auto x = hn::LoadU(d, startX + i);
        const auto y = hn::LoadU(d, startY + i);
        const auto dx = hn::LoadU(d, acrossX + i);
        const auto dy = hn::LoadU(d, acrossY + i);
        auto sum = hn::Zero(d);
        for (int k = 0; k < shareCount; ++k) {
            const auto share = hn::Set(d, shares[k]);
            sum = hn::Add(sum, BilinearAt(d, picture, hn::Add(x, hn::Mul(dx, share)), hn::Add(y, hn::Mul(dy, share))));
        }
        hn::StoreU(hn::Div(sum, hn::Set(d, static_cast<float>(shareCount))), d, means + i);
    });
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(ExactSamples);
HWY_EXPORT(ExactSamplesAt);
HWY_EXPORT(SegmentMeans);

namespace ZVImageProcessing_SW_SIMD {

static_assert(std::endian::native == std::endian::little, "neighbouring pixels are read as one number");

void SampleLineExactly(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<float> samples) {
    HWY_DYNAMIC_DISPATCH(ExactSamples)(image, start, step, samples.data(), std::ssize(samples));
}

void SamplePointsExactly(const ZVImage& image, std::span<const float> xs, std::span<const float> ys,
                         std::span<float> samples) {
    HWY_DYNAMIC_DISPATCH(ExactSamplesAt)(image, xs.data(), ys.data(), samples.data(), std::ssize(samples));
}

void Segments::Reserve(std::size_t count) {
    for (std::vector<float>* coordinates : {&startX, &startY, &acrossX, &acrossY}) coordinates->reserve(count);
}

void Segments::Add(ZVPoint start, ZVPoint end) {
    const ZVPoint across = end - start;
    startX.push_back(start.x);
    startY.push_back(start.y);
    acrossX.push_back(across.x);
    acrossY.push_back(across.y);
}

void MeansAlongSegments(const ZVImage& image, const Segments& segments, std::span<const float> shares,
                        std::span<float> means) {
    HWY_DYNAMIC_DISPATCH(SegmentMeans)
    (image, segments.startX.data(), segments.startY.data(), segments.acrossX.data(), segments.acrossY.data(),
     std::ssize(segments.startX), shares.data(), static_cast<int>(shares.size()), means.data());
}

}  // namespace ZVImageProcessing_SW_SIMD
}  // namespace NSZentrova
#endif
