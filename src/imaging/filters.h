// Whole-image operations built from the vector kernels, for one-byte images.
#pragma once

#include <vector>

#include "foundation/image.h"

namespace NSZentrova {

// The normal density at whole offsets, cut where it falls below `cutoff` and scaled to sum 1. A single weight of 1
// when it is below the cut-off everywhere.
std::vector<float> ZVMmakeGaussMatrix_1d_bySigma(float sigma, float cutoff);

namespace ZVImageProcessing_SW {

// A Gaussian blur with the kernel above; `target` may be `source`. A wide blur is computed on a reduced copy.
void ApplyGausToImage(const ZVImage& source, ZVImage& target, float sigma, float cutoff);

// Resamples `source` to the size that `target` has, by halving while it is twice as large and then interpolating.
// The interpolation is cubic: a linear one would blur the pictures whose sharpness is measured on the result.
void ScaleImage(const ZVImage& source, ZVImage& target);

}  // namespace ZVImageProcessing_SW
}  // namespace NSZentrova
