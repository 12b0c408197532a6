// Vector kernels that look along a line of a one-byte image and tell dark from light.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "foundation/image.h"

namespace NSZentrova::ZVImageProcessing_SW_SIMD {

inline constexpr int kSamplesPerMask = 32;

// Bit i tells whether the interpolated grey at start + i * step is below the threshold (for `light`: not below it).
// It is 0 for a point less than a pixel from the outermost rows and columns, or beyond them.
uint32_t MaskOfSamples(const ZVImage& image, ZVPoint start, ZVPoint step, float threshold, bool light);

// The greys behind a mask, for masks of the same samples at other thresholds.
struct SampleGreys {
    std::array<float, kSamplesPerMask> greys;  // where bit i of `inside` is 0, anything
    uint32_t inside = 0;
};

// MaskOfSamples that keeps the greys in `kept`.
uint32_t MaskOfSamples(const ZVImage& image, ZVPoint start, ZVPoint step, float threshold, bool light,
                       SampleGreys& kept);

// What MaskOfSamples gives for the kept samples at another threshold.
uint32_t MaskOfGreys(const SampleGreys& samples, float threshold, bool light);

// Writes each x from `first` up to `end` whose pixel is dark (at most the threshold) while the one before is not, or
// the reverse, and returns how many. `first` is at least 1, and `changes` has room for every x.
int FindColourChanges(const uint8_t* row, int first, int end, uint8_t threshold, std::span<int> changes);

}  // namespace NSZentrova::ZVImageProcessing_SW_SIMD
