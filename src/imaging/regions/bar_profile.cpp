#include "imaging/regions/bar_profile.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "imaging/kernels/profiles.h"

namespace NSZentrova::regions {
namespace {

// The mean of two pixels of the same bar, which calms noise without blurring.
ZVPoint Aside(ZVPoint step) { return Perpendicular(step) * 0.75f; }

float SampleAcross(const ZVImage& grey, ZVPoint p, ZVPoint step) {
    const ZVPoint aside = Aside(step);
    return (Bilinear(grey, p + aside) + Bilinear(grey, p - aside)) / 2;
}

// SampleAcross at from + step * i for every sample; as vectors where both lines stay a pixel inside the image.
void SampleAcrossLine(const ZVImage& grey, ZVPoint from, ZVPoint step, std::span<float> samples) {
    const ZVRect inside{1, 1, grey.width - 3.f, grey.height - 3.f};
    const ZVPoint aside = Aside(step);
    const ZVPoint to = from + step * (std::ssize(samples) - 1);
    if (!std::ranges::all_of(std::array{from + aside, from - aside, to + aside, to - aside},
                             [&](ZVPoint p) { return inside.Contains(p); })) {
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = SampleAcross(grey, from + step * i, step);
        return;
    }
    std::vector<float> other(samples.size());
    ZVImageProcessing_SW_SIMD::SampleLine(grey, from + aside, step, samples);
    ZVImageProcessing_SW_SIMD::SampleLine(grey, from - aside, step, other);
    std::ranges::transform(samples, other, samples.begin(), [](float a, float b) { return (a + b) / 2; });
}

// Follows grey values from peak to valley, passing over reversals smaller than `least`.
class SwingTracker {
public:
    SwingTracker(float first, float least) : least_(least), turn_(first), extreme_(first) {}

    // True when this sample shows that the values have turned.
    bool Turns(float sample) {
        if ((sample - extreme_) * direction_ > 0) extreme_ = sample;
        const float reversal = direction_ == 0 ? std::abs(sample - extreme_) : (extreme_ - sample) * direction_;
        if (reversal <= least_) return false;
        swing_ = std::abs(extreme_ - turn_);
        direction_ = sample > extreme_ ? 1 : -1;
        turn_ = extreme_;
        extreme_ = sample;
        return true;
    }
    // The grey difference between the last two turning points.
    float Swing() const { return swing_; }

private:
    float least_;
    float turn_;
    float extreme_;
    float direction_ = 0;
    float swing_ = 0;
};

}  // namespace

BarProfile MeasureBars(const ZVImage& grey, ZVPoint from, ZVPoint to) {
    constexpr float kNoiseShare = 0.1f;  // of the contrast
    constexpr float kNoiseGreys = 10;
    const ZVPoint step = Normalized(to - from);
    std::vector<float> samples(Truncate(Length(to - from)) + 1);
    SampleAcrossLine(grey, from, step, samples);
    const auto [darkest, brightest] = std::ranges::minmax(samples);

    SwingTracker tracker(samples.front(), std::max(kNoiseShare * (brightest - darkest), kNoiseGreys));
    std::vector<float> swings;
    std::vector<float> runs;
    int lastTurn = -1;
    for (int i = 0; i < std::ssize(samples); ++i) {
        if (!tracker.Turns(samples[i])) continue;
        if (lastTurn >= 0) {
            swings.push_back(tracker.Swing());
            runs.push_back(i - lastTurn);
        }
        lastTurn = i;
    }
    if (swings.empty()) return {};

    std::ranges::sort(swings);
    const float narrow = swings[swings.size() / 4];
    const float wide = swings[swings.size() * 9 / 10];
    return {.edges = static_cast<int>(swings.size()),
            .meanRun = std::reduce(runs.begin(), runs.end()) / runs.size(),
            .longestRun = std::ranges::max(runs),
            .contrast = wide,
            .contrastLoss = 100 * (1 - narrow / wide)};
}

float BarsContinueFor(const ZVImage& grey, const BarProfile& profile, ZVPoint end, ZVPoint outward, float limit) {
    constexpr float kBarShare = 0.3f;  // of the contrast
    // A quiet zone is at least five mean runs wide.
    const float longestGap = std::min(1.3f * profile.longestRun, 4.5f * profile.meanRun);
    SwingTracker tracker(SampleAcross(grey, end, outward), kBarShare * profile.contrast);
    int lastTurn = 0;
    for (int i = 1; i < limit && i - lastTurn <= longestGap; ++i)
        if (tracker.Turns(SampleAcross(grey, end + outward * i, outward))) lastTurn = i;
    return lastTurn > 0 ? lastTurn + profile.meanRun : 0;
}

}  // namespace NSZentrova::regions
