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
    BlurWithHalvings(half, half, sigma / 2, cutoff * 2, halvingsLeft - 1);
    ScaleUp2x(half, doubled);
    // An odd last column or row was lost in the halving.
    const ZVPointInt content{source.contentWidth, source.contentHeight};
    target.ResetLike(source);
    ZVExpandImage(doubled, target);
    target.contentWidth = content.x;
    target.contentHeight = content.y;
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
    const float xStep = static_cast<float>(source.width) / target.width;
    const float yStep = static_cast<float>(source.height) / target.height;
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            target.At(x, y) = Round(Bilinear(source, {(x + 0.5f) * xStep - 0.5f, (y + 0.5f) * yStep - 0.5f}));
}

}  // namespace ZVImageProcessing_SW
}  // namespace NSZentrova
