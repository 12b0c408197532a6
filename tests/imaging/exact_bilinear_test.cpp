// The exact samples against the plain bilinear sampler, float for float, on every instruction set that this processor
// has: along the border, into the last pixel, beyond the image and at no number at all, at counts that leave vectors
// part full.
#include "imaging/kernels/exact_bilinear.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <limits>
#include <random>

namespace NSZentrova {
namespace {

using namespace ZVImageProcessing_SW_SIMD;

// Runs its tests once per instruction set, which the parameter names as a Highway target.
class ExactBilinear : public testing::TestWithParam<int64_t> {
protected:
    // Width 1 leaves no right-hand neighbour to blend with, and 2 by 2 has a single cell between
    // its pixels; the larger sizes give points room in the interior.
    static constexpr ZVPointInt kSizes[] = {{1, 3}, {2, 2}, {37, 11}, {640, 48}};

    // Highway picks the kernel version at run time, so narrowing the supported targets to one
    // forces that version.
    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    // Zero lifts the restriction; otherwise it would carry over into whatever runs next in this
    // process.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};
INSTANTIATE_TEST_SUITE_P(, ExactBilinear, testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const auto& target) { return hwy::TargetName(target.param); });

// The caller's generator moves on with every pixel, so images made in turn differ, while its fixed
// seed repeats them from run to run.
ZVImage Noise(int width, int height, std::mt19937& random) {
    ZVImage image(width, height);
    for (uint8_t& grey : image.Bytes()) grey = random() % 256;
    return image;
}

// Pairs of points: first those on the edges, then some at random over the image and around it.
std::vector<std::pair<ZVPoint, ZVPoint>> PairsOver(const ZVImage& image, std::mt19937& random) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto right = static_cast<float>(image.width - 1);
    const auto bottom = static_cast<float>(image.height - 1);
    // Lines down the last column and along the last row need a neighbour that does not exist; the
    // others end in the corner pixel, leave the image, enter from outside, or carry a NaN in one
    // coordinate.
    std::vector<std::pair<ZVPoint, ZVPoint>> pairs{{{right, 0}, {right, bottom}},
                                                   {{0, bottom}, {right, bottom}},
                                                   {{right - 2.5f, bottom - 0.5f}, {right, bottom}},
                                                   {{right, bottom}, {right + 3, bottom + 7}},
                                                   {{-4, -3}, {-1, 0.5f}},
                                                   {{nan, 1}, {2, nan}}};
    std::uniform_real_distribution<float> x(-3, right + 3);
    std::uniform_real_distribution<float> y(-3, bottom + 3);
    while (pairs.size() < 61) pairs.push_back({{x(random), y(random)}, {x(random), y(random)}});
    // The 61 pairs give 61 segments or 122 points, neither a multiple of 4, so the last vector is
    // part full.
    return pairs;
}

// Comparing bits tells 0 from -0, which a float comparison takes as equal, and shows a difference
// in the last place.
void ExpectSame(float sample, float expected) {
    EXPECT_EQ(std::bit_cast<uint32_t>(sample), std::bit_cast<uint32_t>(expected)) << sample << " for " << expected;
}

TEST_P(ExactBilinear, SamplesLines) {
    std::mt19937 random(3);
    for (const auto& [width, height] : kSizes) {
        const ZVImage image = Noise(width, height, random);
        for (const auto& [start, end] : PairsOver(image, random))
            for (const int count : {1, 9, 70}) {
                SCOPED_TRACE(testing::Message() << count << " on " << width << 'x' << height);
                // A ninth of the way per step means that 9 samples stop one step short of the end,
                // while 70 run on to more than seven times the length.
                const ZVPoint step = (end - start) / 9;
                std::vector<float> samples(count);
                SampleLineExactly(image, start, step, samples);
                // Positions come from start + step * i; adding the step again and again would
                // round differently and break the equality of bits.
                for (int i = 0; i < count; ++i) ExpectSame(samples[i], Bilinear(image, start + step * i));
            }
    }
}

TEST_P(ExactBilinear, SamplesScatteredPoints) {
    std::mt19937 random(5);
    for (const auto& [width, height] : kSizes) {
        const ZVImage image = Noise(width, height, random);
        std::vector<float> xs;
        std::vector<float> ys;
        for (const auto& [first, second] : PairsOver(image, random))
            for (const ZVPoint p : {first, second}) {
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
        // The coordinate lists keep their full length throughout, so the length of samples has to
        // decide how many points are taken.
        for (const std::size_t count : {std::size_t{1}, std::size_t{9}, xs.size()}) {
            SCOPED_TRACE(testing::Message() << count << " on " << width << 'x' << height);
            std::vector<float> samples(count);
            SamplePointsExactly(image, xs, ys, samples);
            for (std::size_t i = 0; i < count; ++i) ExpectSame(samples[i], Bilinear(image, {xs[i], ys[i]}));
        }
    }
}

TEST_P(ExactBilinear, AveragesAlongSegmentsInOrder) {
    std::mt19937 random(7);
    for (const auto& [width, height] : kSizes) {
        const ZVImage image = Noise(width, height, random);
        const auto all = PairsOver(image, random);
        for (const std::size_t count : {std::size_t{1}, std::size_t{9}, all.size()})
            for (const int sampleCount : {1, 5, 16}) {
                SCOPED_TRACE(testing::Message() << count << " of " << sampleCount << " on " << width << 'x' << height);
                std::vector<float> shares(sampleCount);
                // Shares lie in the middle of equal parts: with 5 samples they are 0.1, 0.3, 0.5,
                // 0.7 and 0.9, so neither end point is sampled.
                for (int k = 0; k < sampleCount; ++k) shares[k] = (static_cast<float>(k) + 0.5f) / sampleCount;
                Segments segments;
                for (const auto& [start, end] : std::span(all).first(count)) segments.Add(start, end);
                std::vector<float> means(count);
                MeansAlongSegments(image, segments, shares, means);
                for (std::size_t i = 0; i < count; ++i) {
                    // Float addition depends on its order, so the kernel has to add a segment's
                    // samples from the first share to the last; summing them in another grouping
                    // could change the last bit.
                    float sum = 0;
                    for (const float share : shares) sum += Bilinear(image, Lerp(all[i].first, all[i].second, share));
                    ExpectSame(means[i], sum / static_cast<float>(sampleCount));
                }
            }
    }
}

}  // namespace
}  // namespace NSZentrova
