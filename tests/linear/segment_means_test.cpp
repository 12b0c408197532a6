// The means along segments against the plain bilinear sampler, float for float, on every instruction set that this
// processor has.
#include "linear/deblur/segment_means.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <limits>
#include <random>

namespace NSZentrova {
namespace {

// Runs each test once for each instruction set, with the Highway target as its parameter.
class SegmentMeans : public testing::TestWithParam<int64_t> {
protected:
    // Limits Highway's dispatch to the one target, so that MeansAlongSegments runs that target's
    // code and not the best that the processor has.
    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    // Zero brings back normal detection; otherwise later tests in this process would stay on the
    // last target.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};
INSTANTIATE_TEST_SUITE_P(, SegmentMeans, testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const auto& target) { return hwy::TargetName(target.param); });

// Takes the generator by reference, so each picture continues the sequence and differs from the
// one before.
ZVImage Noise(int width, int height, std::mt19937& random) {
    ZVImage image(width, height);
    for (uint8_t& grey : image.Bytes()) grey = random() % 256;
    return image;
}

// Along the last column and row, into the last pixel, beyond the picture and through no number at all; then at random
// across the picture and its surroundings.
std::vector<std::pair<ZVPoint, ZVPoint>> SegmentsOver(const ZVImage& image, std::mt19937& random) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto right = static_cast<float>(image.width - 1);
    const auto bottom = static_cast<float>(image.height - 1);
    // These six come first, so a count of 9 includes them all and a count of 1 only the last
    // column.
    std::vector<std::pair<ZVPoint, ZVPoint>> segments{{{right, 0}, {right, bottom}},
                                                      {{0, bottom}, {right, bottom}},
                                                      {{right - 2.5f, bottom - 0.5f}, {right, bottom}},
                                                      {{right, bottom}, {right + 3, bottom + 7}},
                                                      {{-4, -3}, {-1, 0.5f}},
                                                      {{nan, 1}, {2, nan}}};
    std::uniform_real_distribution<float> x(-3, right + 3);
    std::uniform_real_distribution<float> y(-3, bottom + 3);
    while (segments.size() < 61) segments.push_back({{x(random), y(random)}, {x(random), y(random)}});
    return segments;
}

// The middles of equal parts: a count of 5 gives 0.1, 0.3, 0.5, 0.7 and 0.9, and a count of 1
// gives 0.5. The ends themselves are never sampled.
std::vector<float> EvenShares(int count) {
    std::vector<float> shares;
    for (int k = 0; k < count; ++k) shares.push_back((k + 0.5f) / count);
    return shares;
}

TEST_P(SegmentMeans, AreThoseOfBilinearSampleAfterSample) {
    std::mt19937 random(7);
    // The two smallest pictures leave bilinear sampling hardly a neighbour to read.
    for (const auto& [width, height] : {ZVPointInt{1, 3}, {2, 2}, {37, 11}, {640, 48}}) {
        const ZVImage image = Noise(width, height, random);
        // Counts of 1, 9 and 61 are odd, so no vector of two or more lanes divides them evenly and
        // the leftover segments are tested too.
        const auto all = SegmentsOver(image, random);
        for (const std::size_t count : {std::size_t{1}, std::size_t{9}, all.size()})
            for (const std::vector<float>& shares : {EvenShares(1), EvenShares(5), EvenShares(16)}) {
                linear::Segments segments;
                for (const auto& [start, end] : std::span(all).first(count)) segments.Add(start, end);
                std::vector<float> means(count);
                linear::MeansAlongSegments(image, segments, shares, means);
                for (std::size_t i = 0; i < count; ++i) {
                    // Adds in the order of the shares, as float sums depend on their order in the
                    // last bits.
                    float sum = 0;
                    for (const float share : shares) sum += Bilinear(image, Lerp(all[i].first, all[i].second, share));
                    const float mean = sum / static_cast<float>(shares.size());
                    // Compares bits because a NaN never equals itself as a float, while 0 and -0
                    // would pass as equal.
                    ASSERT_EQ(std::bit_cast<uint32_t>(means[i]), std::bit_cast<uint32_t>(mean))
                        << "segment " << i << " of " << count << " with " << shares.size() << " samples on " << width
                        << 'x' << height;
                }
            }
    }
}

}  // namespace
}  // namespace NSZentrova
