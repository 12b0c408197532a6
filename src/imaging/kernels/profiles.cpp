/*
 * Samples grey profiles along lines through a one-byte image and finds where they cross a
 * threshold. A profile filled by SampleLine goes to FindCrossings, which lists the sample pairs
 * that straddle the threshold, and PlaceCrossings then turns that list and the same samples into
 * positions between samples. SumSamples stands apart: it adds up pixels at fixed-point positions
 * without storing a profile. The gathers fetch four bytes for the one or two they need, and much
 * of the address arithmetic serves to keep those reads inside the image or profile. The kernels
 * share no state and check no positions.
 */
#include "imaging/kernels/profiles.h"

#include <bit>
#include <cmath>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/profiles.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// Pixels are fetched four at a time: on the upper row from the sample's column on, and on the lower row up to the
// column after it, so that nothing is read beyond the image's last pixel.
template <class D>
HWY_INLINE hn::Vec<D> BilinearSamples(D d, const uint8_t* pixels, int stride, ZVPoint start, ZVPoint step,
                                      std::ptrdiff_t first) {
    const hn::RebindToSigned<decltype(d)> whole;
    // Each position is worked out from its own index rather than from the one before, so rounding
    // errors do not build up along the line, and a sample computed in two overlapping vectors
    // comes out the same.
    const auto index = hn::Iota(d, static_cast<float>(first));
    const auto x = hn::MulAdd(index, hn::Set(d, step.x), hn::Set(d, start.x));
    const auto y = hn::MulAdd(index, hn::Set(d, step.y), hn::Set(d, start.y));
    // Conversion drops the fraction, which gives the pixel to the left and above only because the
    // coordinates are not negative.
    const auto column = hn::ConvertTo(whole, x);
    const auto row = hn::ConvertTo(whole, y);
    const auto offset = hn::Add(hn::Mul(row, hn::Set(whole, stride)), column);
    const auto towardRight = hn::Sub(x, hn::ConvertTo(d, column));

    const auto fetch = [&](const uint8_t* base)
                           HWY_ATTR { return hn::GatherOffset(whole, reinterpret_cast<const int32_t*>(base), offset); };
    const auto blendLowBytes = [&](auto bytes) HWY_ATTR {
        // The shifts are signed and may fill with ones from a bright top byte; the mask removes
        // these along with the unwanted neighbours.
        const auto left = hn::ConvertTo(d, hn::And(bytes, hn::Set(whole, 0xFF)));
        const auto right = hn::ConvertTo(d, hn::And(hn::ShiftRight<8>(bytes), hn::Set(whole, 0xFF)));
        return hn::MulAdd(hn::Sub(right, left), towardRight, left);
    };
    const auto upper = blendLowBytes(fetch(pixels));
    // The fetch starts two bytes early, so the wanted pair is its upper half and is shifted down.
    // With stride 100, row 5 and column 10, the upper fetch reads bytes 510 to 513 and uses 510
    // and 511; this one reads 608 to 611 and uses 610 and 611.
    const auto lower = blendLowBytes(hn::ShiftRight<16>(fetch(pixels + stride - 2)));
    return hn::MulAdd(hn::Sub(lower, upper), hn::Sub(y, hn::ConvertTo(d, row)), upper);
}

void GatherSamples(const uint8_t* pixels, int stride, ZVPoint start, ZVPoint step, uint8_t* out, int count) {
    ForEachVectorOverlapping<float>(0, count, [=](auto d, std::ptrdiff_t first) HWY_ATTR {
        const hn::RebindToSigned<decltype(d)> whole;
        const hn::Rebind<uint8_t, decltype(d)> narrow;
        const auto grey = BilinearSamples(d, pixels, stride, start, step, first);
        // The conversion to whole numbers truncates, so 127.9 is stored as 127.
        hn::StoreU(hn::DemoteTo(narrow, hn::ConvertTo(whole, grey)), narrow, out + first);
    });
}

void GatherExactSamples(const uint8_t* pixels, int stride, ZVPoint start, ZVPoint step, float* out, int count) {
    ForEachVectorOverlapping<float>(0, count, [=](auto d, std::ptrdiff_t first) HWY_ATTR {
        hn::StoreU(BilinearSamples(d, pixels, stride, start, step, first), d, out + first);
    });
}

int32_t SumPixels(const uint8_t* pixels, int stride, ZVPointInt start, ZVPointInt step, int count) {
    const hn::ScalableTag<int32_t> d;
    const auto lanes = static_cast<int>(hn::Lanes(d));
    // Positions move a whole vector a time, which in whole numbers is the same as stepping from the start each time.
    auto x = hn::Add(hn::Set(d, start.x), hn::Mul(hn::Iota(d, 0), hn::Set(d, step.x)));
    auto y = hn::Add(hn::Set(d, start.y), hn::Mul(hn::Iota(d, 0), hn::Set(d, step.y)));
    // With a step of 6144, which is 1.5 pixels, and eight lanes, x moves on by 49152, or 12
    // pixels, for each vector.
    const auto xStride = hn::Set(d, step.x * lanes);
    const auto yStride = hn::Set(d, step.y * lanes);
    auto sum = hn::Zero(d);
    for (int first = 0; first < count; first += lanes) {
        // The shift drops the fraction: from x = 10240, which is 2.5, in steps of 6144, the
        // columns are 2, 4 and 5.
        const auto row = hn::ShiftRight<ZVImageProcessing_SW_SIMD::kFixedPointBits>(y);
        const auto column = hn::ShiftRight<ZVImageProcessing_SW_SIMD::kFixedPointBits>(x);
        // Lanes past the end fetch the first pixel, which is always there.
        const auto inLine = hn::FirstN(d, count - first);
        const auto offset = hn::IfThenElseZero(inLine, hn::Add(hn::Mul(row, hn::Set(d, stride)), column));
        // Each fetch reads three bytes past its pixel. Above the last row these fall within the
        // image, which is why positions on the last row are not allowed.
        const auto bytes = hn::GatherOffset(d, reinterpret_cast<const int32_t*>(pixels), offset);
        // Lanes past the end hold the grey of the first pixel and must be left out here as well.
        // At up to 255 a pixel, the 32-bit sum has room for some 8.4 million pixels.
        sum = hn::Add(sum, hn::IfThenElseZero(inLine, hn::And(bytes, hn::Set(d, 0xFF))));
        x = hn::Add(x, xStride);
        y = hn::Add(y, yStride);
    }
    return hn::GetLane(hn::SumOfLanes(d, sum));
}

int ListCrossings(const uint8_t* samples, int pairs, uint8_t threshold, int* out) {
    int count = 0;
    // Compares each sample with the next for a whole vector of pairs, so it reads one sample more
    // than there are lanes. The lowest `skipped` pairs were listed by the vector before and are
    // cleared from the bits; the rest are taken from the lowest bit up, which keeps the list in
    // order.
    const auto listFrom = [&](auto d, int first, int skipped) HWY_ATTR {
        const auto limit = hn::Set(d, threshold);
        const auto crossed =
            hn::Xor(hn::Lt(hn::LoadU(d, samples + first), limit), hn::Lt(hn::LoadU(d, samples + first + 1), limit));
        uint64_t bits = 0;
        hn::StoreMaskBits(d, crossed, reinterpret_cast<uint8_t*>(&bits));
        for (bits &= ~uint64_t{0} << skipped; bits != 0; bits &= bits - 1)
            out[count++] = first + std::countr_zero(bits);
    };
    const hn::CappedTag<uint8_t, std::min<std::size_t>(32, kMostMaskBytes)> vector;  // most lines are short
    const int lanes = static_cast<int>(hn::Lanes(vector));
    // Too few pairs for one vector. The index is written every time but kept only when the count
    // moves on, which avoids a branch on the greys. An empty profile arrives as -1 pairs and gives
    // 0.
    if (pairs < lanes) {
        for (int i = 0; i < pairs; ++i) {
            out[count] = i;
            count += (samples[i] < threshold) != (samples[i + 1] < threshold) ? 1 : 0;
        }
        return count;
    }
    // The last vector is moved back to end at the last pair. With 40 pairs and 32 lanes, the
    // second starts at pair 8 and skips 24, so it lists from pair 32 on.
    for (int i = 0; i < pairs; i += lanes) listFrom(vector, std::min(i, pairs - lanes), std::max(i + lanes - pairs, 0));
    return count;
}

// Keeps an edge off a sample that equals the threshold, so that no run has width 0.
constexpr float kNudge = 0.001f;

// Where the profile meets the threshold between a crossing's two samples, by their distances from it.
HWY_INLINE float EdgeAt(const uint8_t* samples, int crossing, float threshold) {
    // For samples 90 and 130 at crossing 7 and threshold 100, the distances are 10.001 and 30.001,
    // and the edge is at 7 + 10.001 / 40.002, about 7.25.
    const float before = std::abs(threshold - samples[crossing]) + kNudge;
    const float after = std::abs(threshold - samples[crossing + 1]) + kNudge;
    return static_cast<float>(crossing) + before / (before + after);
}

// The same, lane by lane, for the crossings whose two samples are fetched as the low bytes of four that lie in the
// profile; the last one or two are placed one at a time.
void PlaceEdges(const uint8_t* samples, int sampleCount, const int* crossings, int count, float threshold,
                float* edges) {
    // Only the tail of the list is tested, so the crossings must be in rising order. In a profile
    // of 20 samples, crossing 16 reads samples 16 to 19 and can be fetched, while 17 and 18 would
    // read past the end.
    int fetched = count;
    while (fetched > 0 && crossings[fetched - 1] + 4 > sampleCount) --fetched;
    ForEachVectorOverlapping<float>(0, fetched, [=](auto d, std::ptrdiff_t first) HWY_ATTR {
        const hn::RebindToSigned<decltype(d)> whole;
        const auto crossing = hn::LoadU(whole, crossings + first);
        const auto bytes = hn::GatherOffset(whole, reinterpret_cast<const int32_t*>(samples), crossing);
        const auto distance = [&](auto grey) HWY_ATTR {
            const auto level = hn::ConvertTo(d, hn::And(grey, hn::Set(whole, 0xFF)));
            return hn::Add(hn::Abs(hn::Sub(hn::Set(d, threshold), level)), hn::Set(d, kNudge));
        };
        const auto before = distance(bytes);
        const auto after = distance(hn::ShiftRight<8>(bytes));
        hn::StoreU(hn::Add(hn::ConvertTo(d, crossing), hn::Div(before, hn::Add(before, after))), d, edges + first);
    });
    for (int i = fetched; i < count; ++i) edges[i] = EdgeAt(samples, crossings[i], threshold);
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(GatherSamples);
HWY_EXPORT(GatherExactSamples);
HWY_EXPORT(SumPixels);
HWY_EXPORT(ListCrossings);
HWY_EXPORT(PlaceEdges);

namespace ZVImageProcessing_SW_SIMD {

// The masks and shifts take the byte at the lowest address as the lowest in the number. In the
// other byte order they would pick the wrong pixels.
static_assert(std::endian::native == std::endian::little, "neighbouring bytes are read as one number");

void SampleLine(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<uint8_t> samples) {
    // The width serves as the stride, so rows must follow one another without padding.
    HWY_DYNAMIC_DISPATCH(GatherSamples)(image.pixels, image.width, start, step, samples.data(), samples.size());
}

void SampleLine(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<float> samples) {
    HWY_DYNAMIC_DISPATCH(GatherExactSamples)
    (image.pixels, image.width, start, step, samples.data(), samples.size());
}

int SumSamples(const ZVImage& image, ZVPointInt start, ZVPointInt step, int count) {
    return HWY_DYNAMIC_DISPATCH(SumPixels)(image.pixels, image.width, start, step, count);
}

int FindCrossings(std::span<const uint8_t> samples, uint8_t threshold, std::span<int> crossings) {
    // The signed size makes an empty profile -1 pairs rather than a huge count.
    return HWY_DYNAMIC_DISPATCH(ListCrossings)(samples.data(), std::ssize(samples) - 1, threshold, crossings.data());
}

void PlaceCrossings(std::span<const uint8_t> samples, float threshold, std::span<const int> crossings,
                    std::span<float> edges) {
    // The crossings must be those FindCrossings listed for these same samples: their order is
    // relied on, and the sample after each is read unchecked.
    HWY_DYNAMIC_DISPATCH(PlaceEdges)
    (samples.data(), std::ssize(samples), crossings.data(), std::ssize(crossings), threshold, edges.data());
}

}  // namespace ZVImageProcessing_SW_SIMD
}  // namespace NSZentrova
#endif
