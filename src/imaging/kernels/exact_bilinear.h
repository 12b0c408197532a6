// The plain bilinear sampler of one-byte images, Bilinear, a vector of samples at a time and to the bit: each sample
// is the same float, from the same steps, on every instruction set. Any point is safe, as it is for Bilinear.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova::ZVImageProcessing_SW_SIMD {

// Bilinear at start + step * i for each i below the count of `samples`.
void SampleLineExactly(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<float> samples);

// Bilinear at (xs[i], ys[i]) for each i below the count of `samples`, which the coordinates share.
void SamplePointsExactly(const ZVImage& image, std::span<const float> xs, std::span<const float> ys,
                         std::span<float> samples);

// Segments in an image's pixels, laid out coordinate by coordinate so that vectors of them are sampled together:
// segment i starts at (startX[i], startY[i]) and runs by (acrossX[i], acrossY[i]) to its end.
struct Segments {
    std::vector<float> startX;
    std::vector<float> startY;
    std::vector<float> acrossX;
    std::vector<float> acrossY;

    void Reserve(std::size_t count);
    void Add(ZVPoint start, ZVPoint end);
    std::size_t Size() const { return startX.size(); }
};

// For each segment, the mean of Bilinear at Lerp(start, end, share) for each of `shares`, which is not empty, added in
// that order. `means` has one for each segment.
void MeansAlongSegments(const ZVImage& image, const Segments& segments, std::span<const float> shares,
                        std::span<float> means);

}  // namespace NSZentrova::ZVImageProcessing_SW_SIMD
