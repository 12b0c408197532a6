#include "imaging/regions/bar_profile.h"

#include <algorithm>
#include <vector>

namespace NSZentrova::regions {
namespace {

// Smaller reversals than this share of the contrast are noise.
constexpr float kLeastSwing = 0.1f;
constexpr float kLeastSwingGreys = 10;

// Each sample is the mean of two pixels of the same bar, which calms noise without blurring.
std::vector<float> Sample(const ZVImage& grey, ZVPoint from, ZVPoint to) {
    const ZVPoint step = Normalized(to - from);
    const ZVPoint aside = Perpendicular(step) * 0.75f;
    std::vector<float> samples(Truncate(Length(to - from)) + 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const ZVPoint p = from + step * i;
        samples[i] = (Bilinear(grey, p + aside) + Bilinear(grey, p - aside)) / 2;
    }
    return samples;
}

// The grey differences between each peak or valley and the next.
std::vector<float> Swings(const std::vector<float>& samples) {
    const auto [darkest, brightest] = std::ranges::minmax(samples);
    const float least = std::max(kLeastSwing * (brightest - darkest), kLeastSwingGreys);
    std::vector<float> swings;
    float turn = samples.front();
    float extreme = turn;
    float direction = turn > (darkest + brightest) / 2 ? -1 : 1;
    for (const float sample : samples) {
        if ((sample - extreme) * direction > 0) {
            extreme = sample;
        } else if ((extreme - sample) * direction > least) {
            if (std::abs(extreme - turn) > least) swings.push_back(std::abs(extreme - turn));
            turn = extreme;
            extreme = sample;
            direction = -direction;
        }
    }
    return swings;
}

}  // namespace

BarProfile MeasureBars(const ZVImage& grey, ZVPoint from, ZVPoint to) {
    std::vector<float> swings = Swings(Sample(grey, from, to));
    if (swings.empty()) return {};
    std::ranges::sort(swings);
    const float narrow = swings[swings.size() / 4];
    const float full = swings[swings.size() * 9 / 10];
    return {static_cast<int>(swings.size()), 100 * (1 - narrow / full)};
}

}  // namespace NSZentrova::regions
