// One-dimensional models of a camera's blur.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace NSZentrova::linear {

enum class ZVKernelType {
    kGaussian,  // the width is its sigma
    kDisc,      // an out-of-focus aperture: the width is its diameter, and a parameter below 1 flattens its top
};

// Weights that sum to 1. A Gaussian ends where its density falls below `cutoff`.
std::vector<float> ZVMakeKernel(float width, ZVKernelType type, float parameter, float cutoff);

// Convolves in place. Beyond the ends lies `padValue`, or for none the nearest end value.
void ZVApplyKernel(std::span<const float> kernel, std::span<float> values, std::optional<float> padValue);

}  // namespace NSZentrova::linear
