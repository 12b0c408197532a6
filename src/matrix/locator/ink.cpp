/*
 * Measures the runs of ink and paper met on the way out from a centre, and gives up once a run
 * reaches its limit. Both forms of WalkRadius end in Walk, which has an InkRay pass the centre and
 * then ring after ring; WalkDiameter joins two such walks in opposite directions. InkRay reads bit
 * masks, either straight from the picture or through a SampledRay, which must be aimed first and
 * keeps its greys for later walks.
 */
#include "matrix/locator/ink.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "imaging/kernels/two_colours.h"

namespace NSZentrova {

using ZVImageProcessing_SW_SIMD::kSamplesPerMask;

// Walks ask for the blocks in order.
uint32_t SampledRay::Sample(const Ink& ink, int first) {
    using namespace ZVImageProcessing_SW_SIMD;
    const int block = first / kSamplesPerMask;
    const ZVPoint start = start_ + step_ * first;
    // Only a block that directly follows the kept ones is kept, as blocks_ stands for an unbroken
    // stretch from the start. One asked for out of turn, or past the array, is sampled and
    // forgotten.
    if (block > blocks_ || block >= kBlocks) return MaskOfSamples(*image_, start, step_, ink.threshold, ink.inverted);
    ++blocks_;
    return MaskOfSamples(*image_, start, step_, ink.threshold, ink.inverted, greys_[block]);
}

int SampledRay::StepsInside(int maxSteps, int margin) {
    if (maxSteps != stepsInside_.maxSteps || margin != stepsInside_.margin)
        stepsInside_ = {maxSteps, margin, GetMaxStepsInsideBoundaries(*image_, maxSteps, margin, start_, step_)};
    return stepsInside_.steps;
}

// Masks are taken whenever the last is used up, so each starts at a multiple of kSamplesPerMask.
int InkRay::Pass(bool isInk, int end) {
    using namespace ZVImageProcessing_SW_SIMD;
    const int from = position_;
    do {
        if (aheadCount_ == 0) {
            ahead_ = ray_ ? ray_->InkMask(ink_, position_)
                          : MaskOfSamples(ink_.image, start_ + step_ * position_, step_, ink_.threshold, ink_.inverted);
            aheadCount_ = kSamplesPerMask;
        }
        // The nearest of three things stops the run: a sample of the other colour, the end of the
        // mask, or `end`. Passing ink over lowest bits 0111, the inverted mask has three zeros at
        // its foot, so three samples go by. Without aheadCount_, the zeros shifted in from above
        // would count as paper.
        const int alike =
            std::min({std::countr_zero(isInk ? ~ahead_ : ahead_), aheadCount_, std::max(0, end - position_)});
        // Widened because a run can use up the whole mask, and shifting a 32-bit value by 32 is
        // undefined.
        ahead_ = uint64_t{ahead_} >> alike;
        aheadCount_ -= alike;
        position_ += alike;
    } while (aheadCount_ == 0 && position_ < end);
    return position_ - from;
}

int GetMaxStepsInsideBoundaries(const ZVImage& image, int maxSteps, int margin, ZVPoint start, ZVPoint step) {
    if (!IsSampleable(image, start, margin)) return 0;
    const auto stepsAlong = [&](float position, float stride, int size) {
        constexpr float kStandingStill = 1e-8f;
        if (std::abs(stride) < kStandingStill) return maxSteps;
        // With a width of 100 and a margin of 1, x = 50 and a stride of 2 give (98 - 50) / 2 = 24
        // steps, ending on 98, the last column allowed.
        return Truncate(((stride > 0 ? size - 1 - margin : margin) - position) / stride);
    };
    return std::min({maxSteps, stepsAlong(start.x, step.x, image.width), stepsAlong(start.y, step.y, image.height)});
}

ZVPoint RadialRuns::FirstBeyond(int ring) const {
    return start + step * std::accumulate(counts.begin(), counts.begin() + ring + 1, 0);
}

namespace {

// Ink is not told within a pixel of the picture's border, so a ring that reaches there is followed on to the border
// sample by sample. How many samples from p on are ink; none when p is told.
int UntoldInk(const Ink& ink, ZVPoint p, ZVPoint step) {
    constexpr float kBorder = -0.5f;  // half a pixel beyond the outermost pixels' centres
    if (IsSampleable(ink.image, p)) return 0;
    int steps = 0;
    for (ZVPoint q = p; IsSampleable(ink.image, q, kBorder) && ink.IsInk(Bilinear(ink.image, q)); q += step) ++steps;
    return steps;
}

// `maxTotal` is the limit on the total that the margin leaves.
std::optional<RadialRuns> Walk(const Ink& ink, InkRay ray, ZVPoint start, ZVPoint step, int maxTotal, int rings,
                               const WalkLimits& limits) {
    RadialRuns runs{.start = start, .step = step};
    for (int ring = 0; ring <= rings; ++ring) {
        // A count must stay below its limit: with limits.ring at 10, nine samples pass and ten
        // fail. What is left of maxTotal also bounds the end given to Pass, so kNone cannot
        // overflow it.
        const int tooLong = std::min(ring == 0 ? limits.center : limits.ring, maxTotal - ray.Position());
        runs.counts[ring] = ray.Pass(ring % 2 == 0, ray.Position() + tooLong);
        if (runs.counts[ring] >= tooLong) return std::nullopt;
    }
    const int beyond =
        limits.lastRingToBorder && rings % 2 == 0 ? UntoldInk(ink, start + step * ray.Position(), step) : 0;
    runs.counts[rings] += beyond;
    if (beyond > 0 && runs.counts[rings] >= limits.ring) return std::nullopt;
    runs.total = ray.Position() + beyond;
    return runs;
}

}  // namespace

std::optional<RadialRuns> WalkRadius(const Ink& ink, ZVPoint start, ZVPoint step, int rings, const WalkLimits& limits) {
    // A start nearer to the border than the margin gives a maxTotal of 0, which fails the walk at
    // its centre.
    const int maxTotal = limits.margin == 0
                             ? limits.total
                             : GetMaxStepsInsideBoundaries(ink.image, limits.total, limits.margin, start, step);
    return Walk(ink, InkRay(ink, start, step), start, step, maxTotal, rings, limits);
}

std::optional<RadialRuns> WalkRadius(const Ink& ink, SampledRay& ray, int rings, const WalkLimits& limits) {
    const int maxTotal = limits.margin == 0 ? limits.total : ray.StepsInside(limits.total, limits.margin);
    return Walk(ink, InkRay(ink, ray), ray.Start(), ray.Step(), maxTotal, rings, limits);
}

std::optional<Diameter> WalkDiameter(const Ink& ink, ZVPoint center, ZVPoint step, int rings,
                                     const WalkLimits& limits) {
    const auto forward = WalkRadius(ink, center, step, rings, limits);
    if (!forward) return std::nullopt;
    // One step back, or the centre sample would count twice. Each half has the limits to itself:
    // with limits.center at 10, a centre of 9 + 9 samples passes.
    const auto backward = WalkRadius(ink, center - step, -step, rings, limits);
    if (!backward) return std::nullopt;
    return Diameter{*forward, *backward};
}

std::optional<Diameter> WalkDiameter(const Ink& ink, SampledLine& line, int rings, const WalkLimits& limits) {
    const auto forward = WalkRadius(ink, line.forward, rings, limits);
    if (!forward) return std::nullopt;
    const auto backward = WalkRadius(ink, line.backward, rings, limits);
    if (!backward) return std::nullopt;
    return Diameter{*forward, *backward};
}

}  // namespace NSZentrova
