/*
 * Blurs and resizes images, and in both cases shrinks the picture by halves first so that the
 * costly filter runs on fewer pixels. The blur recurses on a half-size copy with a matching
 * narrower kernel and scales the result back up. The resize recurses until a further halving would
 * undershoot the target, then interpolates down the columns and along the rows.
 */
#include "imaging/filters.h"

#include <algorithm>
#include <numeric>

#include "imaging/kernels/kernels.h"

namespace NSZentrova {

using namespace ZVImageProcessing_SW_SIMD;

std::vector<float> ZVMmakeGaussMatrix_1d_bySigma(float sigma, float cutoff) {
    constexpr int kReach = 256;
    std::vector<float> weights;
    for (int offset = -kReach; offset <= kReach; ++offset) {
        // Density falls with distance, so the weights kept are one run centred on offset 0 and
        // their count is odd: sigma 1 with cutoff 0.05 keeps offsets -2 to 2. A sigma of 0 makes
        // every density NaN, which fails the comparison and ends as the single weight 1.
        const float density = std::exp(-offset * offset / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * kPi));
        if (density >= cutoff) weights.push_back(density);
    }
    if (weights.empty()) return {1};
    const float sum = std::accumulate(weights.begin(), weights.end(), 0.f);
    for (float& weight : weights) weight /= sum;
    return weights;
}

namespace ZVImageProcessing_SW {
namespace {

void BlurWithHalvings(const ZVImage& source, ZVImage& target, float sigma, float cutoff, int halvingsLeft) {
    const std::vector<float> kernel = ZVMmakeGaussMatrix_1d_bySigma(sigma, cutoff);
    if (kernel.size() <= kMaxShortKernel || halvingsLeft == 0 ||
        std::min(source.width, source.height) < 2 * kMaxShortKernel)
        return ApplyKernelToBuffer(source, target, kernel);

    ZVImage half;
    ZVImage doubled;
    ScaleDown2x(source, half);
    // At half size the same blur has half the sigma, and its density is twice as high at matching
    // places, so the cutoff doubles to cut the curve at the same relative point.
    BlurWithHalvings(half, half, sigma / 2, cutoff * 2, halvingsLeft - 1);
    ScaleUp2x(half, doubled);
    // An odd last column or row was lost in the halving.
    const ZVPointInt content{source.contentWidth, source.contentHeight};
    // The content size was saved above because `target` may be `source`, which this call resets.
    target.ResetLike(source);
    ZVExpandImage(doubled, target);
    target.contentWidth = content.x;
    target.contentHeight = content.y;
}

// The four samples around a position, and their weights on a Catmull-Rom spline.
struct CubicTaps {
    std::array<int, 4> indices{};
    std::array<float, 4> weights{};

    float Mix(const auto& sampleAt) const {
        float sum = 0;
        for (std::size_t i = 0; i < 4; ++i) sum += weights[i] * sampleAt(indices[i]);
        return sum;
    }
};

std::vector<CubicTaps> TapsFor(int sourceSize, int targetSize) {
    std::vector<CubicTaps> taps(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        // Pixel centres lie at half positions. From 6 samples to 4, target 0 falls at 0.25: t is
        // 0.25 and the taps are -1 to 2, with -1 clamped to 0.
        const float position = (i + 0.5f) * sourceSize / targetSize - 0.5f;
        const float t = position - std::floor(position);
        for (int k = 0; k < 4; ++k) taps[i].indices[k] = std::clamp(Round(position - t) - 1 + k, 0, sourceSize - 1);
        taps[i].weights = {t * ((2 - t) * t - 1) / 2, (t * t * (3 * t - 5) + 2) / 2, t * ((4 - 3 * t) * t + 1) / 2,
                           t * t * (t - 1) / 2};
    }
    return taps;
}

}  // namespace

void ApplyGausToImage(const ZVImage& source, ZVImage& target, float sigma, float cutoff) {
    constexpr int kMostHalvings = 3;
    BlurWithHalvings(source, target, sigma, cutoff, kMostHalvings);
}

void ScaleImage(const ZVImage& source, ZVImage& target) {
    if (source.Empty() || target.Empty()) return;
    if (source.width >= 2 * target.width && source.height >= 2 * target.height) {
        ZVImage half;
        ScaleDown2x(source, half);
        return ScaleImage(half, target);
    }
    const std::vector<CubicTaps> columns = TapsFor(source.width, target.width);
    const std::vector<CubicTaps> rows = TapsFor(source.height, target.height);
    std::vector<float> row(source.width);
    for (int y = 0; y < target.height; ++y) {
        // Columns are mixed first, into one float row of source width, so rounding happens only
        // once per target pixel.
        for (int x = 0; x < source.width; ++x) row[x] = rows[y].Mix([&](int index) { return source.At(x, index); });
        // The outer spline weights can be negative, so a mix may overshoot the byte range and
        // needs the clamp.
        for (int x = 0; x < target.width; ++x)
            target.At(x, y) = std::clamp(Round(columns[x].Mix([&](int index) { return row[index]; })), 0, 255);
    }
}

}  // namespace ZVImageProcessing_SW
}  // namespace NSZentrova
