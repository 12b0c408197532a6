// Telling ink from paper in a grey image, and measuring runs of either along a line.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/image.h"
#include "imaging/kernels/two_colours.h"

namespace NSZentrova {

// Whether p is at least `margin` pixels from the outermost rows and columns. False for NaN.
inline bool IsSampleable(const ZVImage& image, ZVPoint p, float margin = 1) {
    return p.x >= margin && p.y >= margin && p.x <= image.width - 1 - margin && p.y <= image.height - 1 - margin;
}

// Round for a point in the image, or less than half a pixel before its first row or column: with every coordinate above
// -0.5, it needs none of the care that Round takes with negative values.
inline ZVPointInt NearestPixelInImage(ZVPoint p) {
    return {static_cast<int>(p.x + 0.5f), static_cast<int>(p.y + 0.5f)};
}

// The interpolated grey level of a module; black for one that is not in the picture. The picture reaches half a pixel
// beyond its outermost pixels' centres, so the modules of a symbol printed to its edge are all in it.
inline uint8_t SampleGrey(const ZVImage& image, ZVPoint p) {
    return IsSampleable(image, p, -0.5f) ? static_cast<uint8_t>(Bilinear(image, p)) : 0;
}

// An image seen in two colours. Whatever lies outside it is paper.
struct Ink {
    const ZVImage& image;
    int threshold;
    bool inverted = false;  // ink is light

    bool IsInk(float grey) const { return (grey < static_cast<float>(threshold)) != inverted; }
    bool At(ZVPoint p) const { return IsSampleable(image, p) && IsInk(Bilinear(image, p)); }
    bool AtPixel(ZVPointInt p) const { return image.Contains(p.x, p.y) && IsInk(image.At(p.x, p.y)); }

    // The view in which the colour at p is the ink.
    static Ink OfColourAt(const ZVImage& image, int threshold, ZVPoint p) {
        return {image, threshold, !Ink{image, threshold}.At(p)};
    }
};

// The grey levels at start, start + step and so on, kept as they are first sampled, so that walks at several thresholds
// sample the line once. The first kKeptSamples are kept; those beyond are sampled again each time.
class SampledRay {
public:
    static constexpr int kKeptSamples = 128;

    SampledRay() {}  // leaves the greys unset, as they are not read before they are sampled

    // Forgets the samples of the last ray.
    void Aim(const ZVImage& image, ZVPoint start, ZVPoint step) {
        image_ = &image;
        start_ = start;
        step_ = step;
        stepsInside_ = {};
        blocks_ = 0;
    }

    ZVPoint Start() const { return start_; }
    ZVPoint Step() const { return step_; }

    // Bit i tells whether sample `first` + i is ink; `first` is a multiple of kSamplesPerMask.
    uint32_t InkMask(const Ink& ink, int first) {
        const int block = first / ZVImageProcessing_SW_SIMD::kSamplesPerMask;
        return block < blocks_ ? MaskOfGreys(greys_[block], ink.threshold, ink.inverted) : Sample(ink, first);
    }

    // GetMaxStepsInsideBoundaries along the ray, which walks at every threshold ask for.
    int StepsInside(int maxSteps, int margin);

private:
    uint32_t Sample(const Ink& ink, int first);

    static constexpr int kBlocks = kKeptSamples / ZVImageProcessing_SW_SIMD::kSamplesPerMask;

    const ZVImage* image_ = nullptr;
    ZVPoint start_;
    ZVPoint step_;
    struct {
        int maxSteps = -1;
        int margin = 0;
        int steps = 0;
    } stepsInside_;   // the last answer
    int blocks_ = 0;  // sampled from the start
    std::array<ZVImageProcessing_SW_SIMD::SampleGreys, kBlocks> greys_;
};

// The samples at start, start + step and so on, taken one run of a colour at a time.
class InkRay {
public:
    InkRay(const Ink& ink, ZVPoint start, ZVPoint step) : ink_(ink), start_(start), step_(step) {}
    // Along a ray whose image is that of `ink`.
    InkRay(const Ink& ink, SampledRay& ray) : ink_(ink), start_(ray.Start()), step_(ray.Step()), ray_(&ray) {}

    // How many samples lie behind.
    int Position() const { return position_; }

    // Moves to the next sample that has not this colour, but not beyond position `end`. Returns how far it moved.
    int Pass(bool isInk, int end);

private:
    const Ink& ink_;
    ZVPoint start_;
    ZVPoint step_;
    SampledRay* ray_ = nullptr;
    int position_ = 0;
    uint32_t ahead_ = 0;  // a bit for each sample that has been taken in advance, 1 for ink
    int aheadCount_ = 0;
};

// How many steps can be taken from `start` while staying `margin` pixels inside the image, at most `maxSteps`.
int GetMaxStepsInsideBoundaries(const ZVImage& image, int maxSteps, int margin, ZVPoint start, ZVPoint step);

// The runs of samples from a point in the ink outwards through concentric rings, alternately of paper and ink.
struct RadialRuns {
    static constexpr int kMaxRings = 5;

    ZVPoint start;
    ZVPoint step;
    std::array<int, kMaxRings + 1> counts{};  // the centre, then each ring
    int total = 0;

    ZVPoint FirstBeyond(int ring) const;
    ZVPoint LastOf(int ring) const { return FirstBeyond(ring) - step; }
};

// The runs on a line through concentric rings. The sample at the centre belongs to the forward half.
struct Diameter {
    RadialRuns forward;
    RadialRuns backward;

    int CenterRun() const { return forward.counts[0] + backward.counts[0]; }
    int Total() const { return forward.total + backward.total; }
};

// A walk fails when one of its counts reaches a limit.
struct WalkLimits {
    static constexpr int kNone = std::numeric_limits<int>::max();

    int center = kNone;  // on either side
    int ring = kNone;
    int total = kNone;  // on either side
    int margin = 0;     // when not 0, the walk also fails this many pixels from the image's border
    // Ink is not told within a pixel of the picture's border: when this cuts the last ring short, the ring is followed
    // on as far as the picture shows it, which lets a symbol printed to the picture's edge end its finder there.
    bool lastRingToBorder = false;
};

// Either `limits.ring` or `limits.total` must be given: paper goes on for ever.
std::optional<RadialRuns> WalkRadius(const Ink& ink, ZVPoint start, ZVPoint step, int rings, const WalkLimits& limits);
std::optional<RadialRuns> WalkRadius(const Ink& ink, SampledRay& ray, int rings, const WalkLimits& limits);
std::optional<Diameter> WalkDiameter(const Ink& ink, ZVPoint center, ZVPoint step, int rings, const WalkLimits& limits);

// A line through a centre, forward from it by `step` and backward from the sample before it.
struct SampledLine {
    SampledRay forward;
    SampledRay backward;

    void Aim(const ZVImage& image, ZVPoint center, ZVPoint step) {
        forward.Aim(image, center, step);
        backward.Aim(image, center - step, -step);
    }
};

std::optional<Diameter> WalkDiameter(const Ink& ink, SampledLine& line, int rings, const WalkLimits& limits);

// Lines through one centre, each sampled when it is first walked. Its owner keeps it from one centre to the next, as
// it is large.
class SampledFan {
public:
    SampledFan(const ZVImage& image, int lines) : image_(image), lines_(lines), sampled_(lines) {}

    void Aim(ZVPoint center) {
        center_ = center;
        std::fill(sampled_.begin(), sampled_.end(), false);
    }

    // Line i, which goes from the centre by `stepOf()`, asked for only the first time.
    template <typename StepOf>
    SampledLine& Line(int i, StepOf stepOf) {
        if (!sampled_[i]) {
            sampled_[i] = true;
            lines_[i].Aim(image_, center_, stepOf());
        }
        return lines_[i];
    }

private:
    const ZVImage& image_;
    ZVPoint center_;
    std::vector<SampledLine> lines_;
    std::vector<char> sampled_;
};

}  // namespace NSZentrova
