/*
 * Builds blur weights, Gaussian or half a sine wave raised to a power, and applies such weights to
 * samples in place.
 */
#include "linear/deblur/blur_kernel.h"

#include <numeric>

#include "imaging/filters.h"

namespace NSZentrova::linear {
namespace {

std::vector<float> ZVMakeDiscKernel(int count, float power) {
    std::vector<float> weights(count);
    // Half a sine wave: 5 weights at power 1 are 0, 0.71, 1, 0.71, 0, then divided by their sum of
    // 2.41.
    for (int k = 0; k < count; ++k) weights[k] = std::pow(std::abs(std::sin(k * kPi / (count - 1))), power);
    const float sum = std::reduce(weights.begin(), weights.end());
    for (float& weight : weights) weight /= sum;
    return weights;
}

}  // namespace

std::vector<float> ZVMakeKernel(float width, ZVKernelType type, float parameter, float cutoff) {
    return type == ZVKernelType::kGaussian ? ZVMmakeGaussMatrix_1d_bySigma(width, cutoff)
                                           : ZVMakeDiscKernel(static_cast<int>(width), parameter);
}

void ZVApplyKernel(std::span<const float> kernel, std::span<float> values, std::optional<float> padValue) {
    // The copy keeps the original samples readable while `values` is overwritten. `values` must
    // not be empty: its ends are read even when a pad is given.
    std::vector<float> padded(kernel.size() / 2, padValue.value_or(values.front()));
    padded.insert(padded.end(), values.begin(), values.end());
    padded.insert(padded.end(), kernel.size() / 2, padValue.value_or(values.back()));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::inner_product(kernel.begin(), kernel.end(), &padded[i], 0.f);
}

}  // namespace NSZentrova::linear
