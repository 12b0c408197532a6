#include "matrix/locator/ink.h"

#include <algorithm>
#include <numeric>

namespace NSZentrova {

int GetMaxStepsInsideBoundaries(const ZVImage& image, int maxSteps, int margin, ZVPoint start, ZVPoint step) {
    if (!IsSampleable(image, start, margin)) return 0;
    const auto stepsAlong = [&](float position, float stride, int size) {
        constexpr float kStandingStill = 1e-8f;
        if (std::abs(stride) < kStandingStill) return maxSteps;
        return Truncate(((stride > 0 ? size - 1 - margin : margin) - position) / stride);
    };
    return std::min({maxSteps, stepsAlong(start.x, step.x, image.width), stepsAlong(start.y, step.y, image.height)});
}

ZVPoint RadialRuns::FirstBeyond(int ring) const {
    return start + step * std::accumulate(counts.begin(), counts.begin() + ring + 1, 0);
}

std::optional<RadialRuns> WalkRadius(const Ink& ink, ZVPoint start, ZVPoint step, int rings, const WalkLimits& limits) {
    const int maxTotal = limits.margin == 0
                             ? limits.total
                             : GetMaxStepsInsideBoundaries(ink.image, limits.total, limits.margin, start, step);
    RadialRuns runs{.start = start, .step = step};
    int ring = 0;
    for (; runs.total < maxTotal; ++runs.total) {
        const bool expectsInk = ring % 2 == 0;
        if (ink.At(start + step * runs.total) != expectsInk && ++ring > rings) return runs;
        if (++runs.counts[ring] >= (ring == 0 ? limits.center : limits.ring)) break;
    }
    return std::nullopt;
}

std::optional<Diameter> WalkDiameter(const Ink& ink, ZVPoint center, ZVPoint step, int rings,
                                     const WalkLimits& limits) {
    const auto forward = WalkRadius(ink, center, step, rings, limits);
    if (!forward) return std::nullopt;
    const auto backward = WalkRadius(ink, center - step, -step, rings, limits);
    if (!backward) return std::nullopt;
    return Diameter{*forward, *backward};
}

}  // namespace NSZentrova
