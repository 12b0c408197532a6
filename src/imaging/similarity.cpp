/*
 * One pass gathers the sums from which the means, variances and covariance of two whole profiles
 * follow, and these give a single structural similarity, returned as a distance.
 */
#include "imaging/similarity.h"

namespace NSZentrova {

float ZV_calculateSSIM(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // (0.01 x 255)^2 and (0.03 x 255)^2 keep the ratios stable for dark and for flat profiles.
    constexpr double kMeanFloor = 6.5025;
    constexpr double kVarianceFloor = 58.5225;
    uint32_t sumA = 0;
    uint32_t sumB = 0;
    uint64_t sumSquares = 0;
    uint64_t sumProducts = 0;
    // `b` is read by the index of `a`, so it must be at least as long.
    for (size_t i = 0; i < a.size(); ++i) {
        sumA += a[i];
        sumB += b[i];
        sumSquares += static_cast<uint32_t>(a[i] * a[i] + b[i] * b[i]);
        sumProducts += static_cast<uint32_t>(a[i] * b[i]);
    }
    const auto count = static_cast<double>(a.size());
    const double meanA = sumA / count;
    const double meanB = sumB / count;
    const double squaredMeans = meanA * meanA + meanB * meanB;
    // Both variances together: {0, 2} against itself gives 8 / 2 - 2 = 2.
    const double variances = static_cast<double>(sumSquares) / count - squaredMeans;
    const double covariance = static_cast<double>(sumProducts) / count - meanA * meanB;
    const double similarity = (2 * meanA * meanB + kMeanFloor) * (2 * covariance + kVarianceFloor) /
                              ((squaredMeans + kMeanFloor) * (variances + kVarianceFloor));
    // Opposed profiles have a negative covariance, which can lift the result above 100.
    return static_cast<float>(100 * (1 - similarity));
}

}  // namespace NSZentrova
