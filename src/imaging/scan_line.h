#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/image.h"

namespace NSZentrova {

// The alternating dark and light runs of a scan line at one threshold. Run k spans boundaries k and k + 1.
class LineElements {
public:
    int count() const { return count_; }
    int threshold() const { return threshold_; }
    // Run widths in samples, with sub-sample edges. The first and last runs are cut off by the line's ends, except
    // where they are paper beyond the picture's edge, which counts as wider than any quiet zone.
    std::span<const float> widths() const { return {widths_.data(), static_cast<size_t>(count_)}; }
    bool IsDark(int run) const { return firstIsDark_ != (run % 2 != 0); }
    // Image position of a boundary, 0 (the line's start) to count() (its end).
    ZVPoint Point(int boundary) const { return origin_ + sampleStep_ * edges_[boundary]; }
    // The run whose first boundary is closest to `point`, a point on the line; -1 without runs.
    int ClosestRun(ZVPoint point) const;

private:
    friend class ScanLine;

    std::vector<float> edges_;  // in samples from the start; like `widths_`, it may be longer than what is in use
    std::vector<float> widths_;
    ZVPoint origin_;
    ZVPoint sampleStep_;
    int count_ = 0;
    int threshold_ = 0;
    int dilation_ = 0;
    bool firstIsDark_ = false;
};

// Where the picture's edge cuts a scan line short, the line may read on beyond the edge as its lightest grey: a symbol
// printed up to the edge has its quiet zone there. `imageEdge` says that the image's edges are the picture's, and
// `before` and `after` are pixels of the segment that the caller already cut off at the picture's edge, before its
// start and after its end.
struct PaperBeyondEdge {
    bool imageEdge = false;
    float before = 0;
    float after = 0;
};

// The grey profile of an image along a segment, and the runs found in it at each threshold asked for so far.
//
// A line can be constructed again and again and keeps its buffers, so a loop that reuses one object allocates
// nothing. Coordinates are pixels of the sampled image, which is not referred to afterwards.
class ScanLine {
public:
    static constexpr int kMinThreshold = 30;
    static constexpr int kMaxThreshold = 230;

    ScanLine() = default;
    ScanLine(const ZVImage& image, ZVPoint from, ZVPoint to, float step, bool sharpen = false) {
        Construct(image, from, to, step, sharpen);
    }

    // Crops the segment to the image and samples it bilinearly every `step` pixels (0: the nearest pixel at unit
    // spacing). Returns false, leaving the line empty, when less than 3 pixels of it remain.
    bool Construct(const ZVImage& image, ZVPoint from, ZVPoint to, float step, bool sharpen = false,
                   PaperBeyondEdge paper = {});

    // A profile for comparing lines: `samples` samples (0: one per pixel), averaged over `smoothWindow` of them
    // (0: nearest pixels, unsmoothed), without base thresholds. It is not cropped: returns false unless the segment
    // lies in the image and is 5 pixels long.
    bool ConstructQuick(const ZVImage& image, ZVPoint from, ZVPoint to, int smoothWindow, int samples = 0);

    // Makes the runs at `threshold` the current `elements()` and returns their count; samples below it are dark.
    // Returns 0 and keeps the current runs for an empty line or a threshold outside kMinThreshold..kMaxThreshold.
    // A positive `maxElements` stops at that many edges. A positive `dilation` reads `DilatedPixels` instead.
    int GetElementsByThreshold(float threshold, int maxElements = 0, int dilation = 0);

    // The current runs; the reference lasts until the next call that builds runs or samples.
    const LineElements& elements() const;

    // The run of `elements()` that begins closest to where the line through a and b crosses this one; -1 for none.
    int ZVGetClosestElementIndexFromLine(ZVPoint a, ZVPoint b) const;

    // The unsharpened samples with every bar widened by `radius` samples on each side.
    std::span<const uint8_t> DilatedPixels(int radius);

    bool isEmpty() const { return pixels_.empty(); }
    int samplesCount() const { return static_cast<int>(pixels_.size()); }
    // The samples, sharpened or smoothed where that was asked for, and the samples as they were taken.
    std::span<const uint8_t> pixels() const { return pixels_; }
    std::span<const uint8_t> rawPixels() const { return filtered_ ? rawPixels_ : pixels_; }
    // Mid-grey of the middle half of `rawPixels()` and of `pixels()`.
    int threshold() const { return MidGrey(rawPixels()); }
    int sharpenedThreshold() const { return MidGrey(pixels()); }

    ZVPoint startPoint() const { return startPoint_; }
    ZVPoint endPoint() const { return endPoint_; }
    // Displacement from one sample to the next, and its length.
    ZVPoint sampleStep() const { return sampleStep_; }
    float step() const { return step_; }
    float length() const { return ZVDistanceBetweenTwoPoints(startPoint_, endPoint_); }
    // Direction in radians, atan2(dy, dx).
    float angle() const;

    // Empties the line and keeps its buffers.
    void Clear();

private:
    static int MidGrey(std::span<const uint8_t> samples);
    void LayOut(ZVPoint from, ZVPoint to, float samples);
    void ExtendWithPaper(const ZVImage& image, int before, int after, bool imageEdge);
    void FindRuns(std::span<const uint8_t> profile, float threshold, int maxEdges, LineElements& runs);

    ZVPoint startPoint_;
    ZVPoint endPoint_;
    ZVPoint sampleStep_;
    float step_ = 1;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> rawPixels_;
    bool filtered_ = false;
    std::vector<uint8_t> dilatedPixels_;
    int dilatedRadius_ = 0;
    std::vector<int> crossings_;
    std::vector<LineElements> elementsCache_;  // entries from `cachedCount_` on only keep their buffers
    int cachedCount_ = 0;
    int current_ = -1;
    int paperBefore_ = 0;  // samples at the start and the end that lie wholly beyond the picture's edge
    int paperAfter_ = 0;
};

// The samples of a line near a point, which tell cheaply at which thresholds no run begins within a distance of it: a
// run begins between the two samples of a crossing, or on the second, and no nearer to the point than along the line.
// It refers to the line's samples, and lasts as long as they do.
class EdgeWindow {
public:
    // For the runs that `GetElementsByThreshold` finds with `dilation`.
    EdgeWindow(ScanLine& line, ZVPoint point, float distance, int dilation = 0);

    // False only where no run at the threshold that is dark, or light, begins within the distance.
    bool MayBeginRun(float threshold, bool dark) const;

private:
    std::span<const uint8_t> samples_;
    uint8_t darkest_ = UINT8_MAX;
    uint8_t lightest_ = 0;
};

// The moving average over an odd `window` of samples, with the end samples repeated.
void ZVSmoothPixels(std::span<const uint8_t> source, std::span<uint8_t> destination, int window);

// Running minimum over 2 * radius + 1 samples, in linear time. `destination` is as long as `source`.
void dilatePixels(std::span<const uint8_t> source, int radius, std::span<uint8_t> destination);

}  // namespace NSZentrova
