#include "matrix/locator/outline/module_count.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/geometry.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {
namespace {

// How much the picture changes from each position of the sweeping line to the next. Empty when it leaves the image.
std::vector<float> ChangeProfile(const ZVImage& image, const ZVQuad& outline, int side) {
    constexpr int kOvershoot = 2;  // steps beyond each side, so that the outer edges show too
    constexpr int kMargin = 5;
    const int steps = std::clamp(Truncate(Length(outline[0] - outline[3]) / 2), 125, 250);
    const auto startAt = [&](int step) { return Lerp(outline[side], outline[(side + 3) % 4], 1.f * step / steps); };
    const auto endAt = [&](int step) { return Lerp(outline[side + 1], outline[side + 2], 1.f * step / steps); };
    for (const int step : {-kOvershoot, steps + kOvershoot})
        if (!ZVIsPointInsideImage(startAt(step), image, kMargin) || !ZVIsPointInsideImage(endAt(step), image, kMargin))
            return {};

    const int samples = steps / 4;
    std::vector<uint8_t> previous(samples);
    std::vector<float> profile;
    profile.reserve(steps + 2 * kOvershoot);
    for (int step = -kOvershoot; step < steps + kOvershoot; ++step) {
        const ZVPoint start = startAt(step);
        const ZVPoint stride = (endAt(step) - start) / samples;
        int change = 0;
        for (int i = 0; i < samples; ++i) {
            // The ends of the sweep lie well inside the image, and so does every sample between them.
            const ZVPointInt p = NearestPixelInImage(start + stride * i);
            change += std::abs(image.At(p.x, p.y) - previous[i]);
            previous[i] = image.At(p.x, p.y);
        }
        if (step > -kOvershoot) profile.push_back(static_cast<float>(change) / samples);
    }
    return profile;
}

void Smooth(std::span<float> values) {
    float previous = values.front();
    for (size_t i = 1; i + 1 < values.size(); ++i)
        values[i] = 0.25f * (std::exchange(previous, values[i]) + values[i + 1]) + 0.5f * values[i];
}

// The widths of the stretches in which the values lie below their running mean.
void FindDips(std::span<const float> values, float inertia, std::vector<int>& widths) {
    widths.clear();
    float mean = 0;
    int width = 0;
    for (const float value : values) {
        mean = inertia * mean + (1 - inertia) * value;
        if (value < mean)
            ++width;
        else if (width > 0)
            widths.push_back(std::exchange(width, 0));
    }
}

// Lower for fewer and more even dips. None when two neighbours differ too much, except at either end.
std::optional<float> Unevenness(std::span<const int> widths) {
    constexpr float kMaxRatio = 3;
    float sum = 0;
    for (size_t i = 1; i < widths.size(); ++i) {
        const float ratio = ZVPositiveDeviation(widths[i - 1], widths[i]);
        if (ratio > kMaxRatio && i > 1 && i + 1 < widths.size()) return std::nullopt;
        sum += ratio;
    }
    return sum;
}

int ZVCountValleysInArray(std::span<float> values) {
    Smooth(values);
    std::vector<int> widths;
    widths.reserve(values.size());
    float best = std::numeric_limits<float>::infinity();
    int count = 0;
    // The running mean's inertia, in percent: the count whose dips are most even wins.
    constexpr int kLeastInertia = 40;
    constexpr int kMostInertia = 95;
    constexpr int kInertiaStep = 5;
    for (int percent = kLeastInertia; percent <= kMostInertia; percent += kInertiaStep) {
        FindDips(values, percent / 100.f, widths);
        const auto unevenness = Unevenness(widths);
        if (!unevenness || *unevenness >= best) continue;
        best = *unevenness;
        count = static_cast<int>(widths.size());
    }
    return count;
}

}  // namespace

int CountModulesAcross(const ZVImage& image, const ZVQuad& outline, int side) {
    std::vector<float> profile = ChangeProfile(image, outline, side);
    return profile.empty() ? 0 : ZVCountValleysInArray(profile);
}

}  // namespace NSZentrova::ZVCommon2D
