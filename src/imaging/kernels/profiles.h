// Vector kernels for grey profiles along a line.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/image.h"

namespace NSZentrova::ZVImageProcessing_SW_SIMD {

// Bilinear samples at start + i * step, truncated. Unchecked: all must lie at least a pixel inside the one-byte image.
void SampleLine(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<uint8_t> samples);
// The same without truncation.
void SampleLine(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<float> samples);

// Positions in fixed point, with this many bits after the point.
inline constexpr int kFixedPointBits = 12;

// The sum of the pixels at (start + i * step) >> kFixedPointBits for i below `count`. Unchecked: all must lie in the
// one-byte image above its last row.
int SumSamples(const ZVImage& image, ZVPointInt start, ZVPointInt step, int count);

// Writes, in order, each i at which just one of samples i and i + 1 is below the threshold, and returns how many there
// are. `crossings` has room for one per sample.
int FindCrossings(std::span<const uint8_t> samples, uint8_t threshold, std::span<int> crossings);
// Where the samples meet the threshold at each of those crossings, in samples from the first, for `edges` of the same
// length: between the two samples, by their distances from the threshold, and never on either of them.
void PlaceCrossings(std::span<const uint8_t> samples, float threshold, std::span<const int> crossings,
                    std::span<float> edges);

}  // namespace NSZentrova::ZVImageProcessing_SW_SIMD
