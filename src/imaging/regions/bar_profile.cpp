#include "imaging/regions/bar_profile.h"

#include <algorithm>
#include <array>
#include <span>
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

// SampleAcross at from + step * i for every sample; as vectors where both lines stay a pixel inside the image, with
// `other` as room for the second line.
void SampleAcrossLine(const ZVImage& grey, ZVPoint from, ZVPoint step, std::span<float> samples,
                      std::span<float> other) {
    const ZVRect inside{1, 1, grey.width - 3.f, grey.height - 3.f};
    const ZVPoint aside = Aside(step);
    const ZVPoint to = from + step * (std::ssize(samples) - 1);
    if (!std::ranges::all_of(std::array{from + aside, from - aside, to + aside, to - aside},
                             [&](ZVPoint p) { return inside.Contains(p); })) {
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = SampleAcross(grey, from + step * i, step);
        return;
    }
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
    // The region finder measures hundreds of lines a frame, so this is its one allocation: the second half holds the
    // second line of samples and then the swings, of which there are fewer than samples.
    const std::size_t count = Truncate(Length(to - from)) + 1;
    std::vector<float> buffer(2 * count);
    const std::span samples(buffer.data(), count);
    const std::span room(buffer.data() + count, count);
    SampleAcrossLine(grey, from, step, samples, room);
    const auto [darkest, brightest] = std::ranges::minmax(samples);

    SwingTracker tracker(samples.front(), std::max(kNoiseShare * (brightest - darkest), kNoiseGreys));
    std::size_t swingCount = 0;
    float runTotal = 0;  // whole numbers, which floats add exactly
    float longestRun = 0;
    int lastTurn = -1;
    for (int i = 0; i < std::ssize(samples); ++i) {
        if (!tracker.Turns(samples[i])) continue;
        if (lastTurn >= 0) {
            room[swingCount++] = tracker.Swing();
            const auto run = static_cast<float>(i - lastTurn);
            runTotal += run;
            longestRun = std::max(longestRun, run);
        }
        lastTurn = i;
    }
    if (swingCount == 0) return {};

    const std::span swings = room.first(swingCount);
    const auto ranked = [&](std::size_t rank) {
        std::ranges::nth_element(swings, swings.begin() + rank);
        return swings[rank];
    };
    const float narrow = ranked(swingCount / 4);
    const float wide = ranked(swingCount * 9 / 10);
    return {.edges = static_cast<int>(swingCount),
            .meanRun = runTotal / swingCount,
            .longestRun = longestRun,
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
