// Convolution in fixed point.
#include <array>
#include <numeric>
#include <vector>

#include "imaging/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
// Highway includes the file named here once more for each instruction set, so the path must stay
// that of this file.
#define HWY_TARGET_INCLUDE "imaging/kernels/convolution.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// out[x] = sum of taps[k] * lines[k][x], in 16 bits. Signed sums have 4 fractional bits and unsigned ones 8.
template <class T>
HWY_INLINE void WeighLines(const uint8_t* const* lines, const T* taps, int tapCount, uint8_t* out, int count) {
    // For taps of 0 or more that sum to one, the largest sums are 255 * 16 = 4080 and 255 * 256 =
    // 65280, which both fit in 16 bits. More fractional bits would overflow.
    constexpr int kFractionBits = hwy::IsSigned<T>() ? 4 : 8;
    ForEachVectorOverlapping<T>(0, count, [=](auto d, std::ptrdiff_t x) HWY_ATTR {
        auto sum = hn::Zero(d);
        for (int k = 0; k < tapCount; ++k)
            sum = hn::Add(sum, hn::Mul(LoadWidened(d, lines[k] + x), hn::Set(d, taps[k])));
        // The shift drops the fraction without rounding: a signed sum of 4079 gives 254.
        StoreNarrowed(d, hn::ShiftRight<kFractionBits>(sum), out + x);
    });
}

void WeighSigned(const uint8_t* const* lines, const int16_t* taps, int tapCount, uint8_t* out, int count) {
    WeighLines(lines, taps, tapCount, out, count);
}

void WeighUnsigned(const uint8_t* const* lines, const uint16_t* taps, int tapCount, uint8_t* out, int count) {
    WeighLines(lines, taps, tapCount, out, count);
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

// Tables of the versions for each instruction set, from which HWY_DYNAMIC_DISPATCH picks one that
// the running CPU supports.
HWY_EXPORT(WeighSigned);
HWY_EXPORT(WeighUnsigned);

namespace ZVImageProcessing_SW_SIMD {
namespace {

// Copies the row between repeats of its end samples and points each of `lines` at the copy, shifted for one tap.
void ShiftForTaps(std::span<const uint8_t> row, std::vector<uint8_t>& padded, std::span<const uint8_t*> lines) {
    // With five taps, two repeats go on each side, so lines[2] + x is the row's own pixel x and
    // lines[0] + x the one two to its left. The row must not be empty, and the pointers hold only
    // until `padded` next changes.
    padded.assign(lines.size() / 2, row.front());
    padded.insert(padded.end(), row.begin(), row.end());
    padded.insert(padded.end(), lines.size() / 2, row.back());
    for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = padded.data() + k;
}

// Rounding errors go to the outermost taps, and an odd one to the middle, so that the taps sum to 256.
std::vector<uint16_t> ImageTaps(std::span<const float> kernel) {
    std::vector<uint16_t> taps;
    for (const float weight : kernel) taps.push_back(Truncate(weight * 256 + 0.5f));
    // Seven equal weights round to 37 each, 259 in all, so -3 is missing: the middle tap and both
    // ends drop to 36, which leaves 256. Division and remainder both keep the sign, so a surplus
    // is taken off the same way.
    const int missing = 256 - std::accumulate(taps.begin(), taps.end(), 0);
    taps[taps.size() / 2] += missing % 2;
    taps.front() += missing / 2;
    taps.back() += missing / 2;
    return taps;
}

}  // namespace

// False means that the kernel is too long, and `out` is left untouched.
bool ApplyKernelToBuffer1D_int(std::span<const uint8_t> in, std::span<uint8_t> out, std::span<const float> kernel) {
    if (kernel.size() > kMaxShortKernel) return false;
    if (in.empty()) return true;
    std::array<int16_t, kMaxShortKernel> taps{};
    std::ranges::transform(kernel, taps.begin(), [](float weight) { return Truncate(weight * 16 + 0.5f); });
    // The middle tap takes the whole rounding error, so flat areas keep their grey: three equal
    // weights give 5, 5, 5 and then 5, 6, 5.
    taps[kernel.size() / 2] += 16 - std::accumulate(taps.begin(), taps.end(), 0);

    // Kept between calls to reuse its storage, one for each thread.
    thread_local std::vector<uint8_t> padded;  // this runs once per scan line
    std::array<const uint8_t*, kMaxShortKernel> lines{};
    ShiftForTaps(in, padded, std::span(lines).first(kernel.size()));
    HWY_DYNAMIC_DISPATCH(WeighSigned)(lines.data(), taps.data(), kernel.size(), out.data(), in.size());
    return true;
}

void ApplyKernelToBuffer(const ZVImage& in, ZVImage& out, std::span<const float> kernel) {
    out.ResetLike(in);
    if (in.Empty()) return;
    const std::vector<uint16_t> taps = ImageTaps(kernel);
    const int tapCount = taps.size();
    std::vector<const uint8_t*> lines(tapCount);
    const auto weighInto = [&](uint8_t* row) {
        HWY_DYNAMIC_DISPATCH(WeighUnsigned)(lines.data(), taps.data(), tapCount, row, in.width);
    };

    // The kernel is applied along the rows and then down the columns, with the result between them
    // rounded down to 8 bits.
    ZVImage alongRows(in.width, in.height);
    std::vector<uint8_t> padded;
    for (int y = 0; y < in.height; ++y) {
        ShiftForTaps({in.Row(y), in.Stride()}, padded, lines);
        weighInto(alongRows.Row(y));
    }
    for (int y = 0; y < in.height; ++y) {
        // Rows need no padded copy, since clamping repeats the border ones: at y = 0 five taps
        // read rows 0, 0, 0, 1 and 2.
        for (int k = 0; k < tapCount; ++k) lines[k] = alongRows.Row(std::clamp(y + k - tapCount / 2, 0, in.height - 1));
        weighInto(out.Row(y));
    }
}

}  // namespace ZVImageProcessing_SW_SIMD

}  // namespace NSZentrova
#endif
