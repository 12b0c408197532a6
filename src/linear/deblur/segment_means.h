// Averages a picture along many short segments at once, as the deblurring's bands average the bars along their length.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova::linear {

// Segments in a picture's pixels, laid out coordinate by coordinate so that vectors of them are sampled together:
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

// For each segment, the mean of the picture's Bilinear greys at Lerp(start, end, share) for each of `shares`: the same
// floats, added in the same order, as one sample after the other would give, so that nothing depends on the instruction
// set. `means` has one for each segment; `shares` is not empty. Any point is safe, as it is for Bilinear.
void MeansAlongSegments(const ZVImage& picture, const Segments& segments, std::span<const float> shares,
                        std::span<float> means);

}  // namespace NSZentrova::linear
