// The pre-processing of a frame on the GPU. It gives nearly the images that the vector kernels do.
#pragma once

#include <span>

#include "foundation/image.h"

namespace NSZentrova {

// Where the images of one pyramid level go.
struct LevelImages {
    ZVImage& grey;
    ZVImage& corrected;
    ZVImage& angles;
    ZVImage& magnitudes;
};

// Fills one level for each pyramid scale from a padded frame. False when there is no GPU or it fails.
bool PreprocessOnGpu(const ZVImage& frame, std::span<const LevelImages> levels);

}  // namespace NSZentrova
