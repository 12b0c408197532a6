/*
 * Reads the greys of an image along a straight segment and splits them into alternating dark and
 * light runs. Construct() or ConstructQuick() samples the segment, Construct() also adding paper
 * at the ends and sharpening on request. GetElementsByThreshold() then finds the runs at one
 * threshold and selects them for elements(). Sample buffers and found runs are kept between calls,
 * so both constructing methods begin with Clear(), which makes the results of the previous segment
 * unreachable. EdgeWindow answers a cheaper question from a few samples around a point: whether a
 * run may begin there at a given threshold.
 */
#include "imaging/scan_line.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/kernels/kernels.h"
#include "imaging/kernels/profiles.h"

namespace NSZentrova {
namespace {

constexpr float kMinLength = 3;
constexpr float kMinQuickLength = 5;
constexpr int kMinSharpenedSamples = 11;
// Read as paper beyond the picture's edge: a segment may reach far beyond it, and no quiet zone needs more.
constexpr float kMostPaperSamples = 4096;

// Both undo about the same blur, the first at a sample per pixel and the second at two.
constexpr float kCoarseStep = 0.7f;
// The weights of either kernel add up to one, so flat grey and even slopes keep their values while
// dips and peaks deepen: 100, 90, 100 becomes -300 + 630 - 300 = 30 in the middle.
constexpr std::array kCoarseSharpening{-3.f, 7.f, -3.f};
constexpr std::array kFineSharpening{-0.7386176f, -1.1018881f, -1.4007741f, 7.4825592f,
                                     -1.4007741f, -1.1018881f, -0.7386176f};

// Where a sample and the pixels to the right of and below it are all part of the picture.
ZVRect SampledArea(const ZVImage& image) {
    // Interpolating at a point also reads the next column and row. In an image 100 pixels wide and
    // filled by its content, the last column is 98, whose right neighbour is 99, and the width
    // counts from column 1, hence 97.
    const int lastColumn = std::min(image.width - 2, image.contentWidth - 1);
    const int lastRow = std::min(image.height - 2, image.contentHeight - 1);
    return {1, 1, static_cast<float>(lastColumn - 1), static_cast<float>(lastRow - 1)};
}

bool CropToArea(ZVPoint& from, ZVPoint& to, const ZVRect& area) {
    if (area.Contains(from) && area.Contains(to)) return true;
    // An image too small to hold the area gives a width or height of zero or less, which must be
    // refused before the clamping below, where the lower bound may not exceed the upper.
    if (area.width <= 0 || area.height <= 0 || !ZVCropLineToRect(from, to, area.Corners())) return false;
    // Cropping a very long segment is inexact, and sampling is unchecked.
    for (ZVPoint* end : {&from, &to})
        *end = {std::clamp(end->x, area.x, area.Max().x), std::clamp(end->y, area.y, area.Max().y)};
    // Clamping brings an infinite coordinate into the area but lets a NaN through, and a NaN
    // turned into a pixel index is undefined.
    return IsFinite(from) && IsFinite(to);
}

// Takes the pixel that each point falls in, without interpolation or a check of bounds, so the
// caller must keep the segment inside the image. Each point is worked out from the start, so
// rounding errors don't add up along the line.
void SampleTruncated(const ZVImage& image, ZVPoint start, ZVPoint step, std::span<uint8_t> samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        const ZVPoint point = start + step * static_cast<float>(i);
        samples[i] = image.At(static_cast<int>(point.x), static_cast<int>(point.y));
    }
}

}  // namespace

// Gives the run whose starting edge is nearest to the point, not the run that contains it; a tie
// goes to the earlier one. With edges at 0, 4 and 10, a point at 6.9 finds 10 first, then steps
// back to 4, as 2.9 is less than 3.1. The search leaves out the closing edge, which starts no run.
int LineElements::ClosestRun(ZVPoint point) const {
    if (count_ == 0) return -1;
    const float position = std::sqrt(Dot(point - origin_, point - origin_) / Dot(sampleStep_, sampleStep_));
    const auto last = edges_.begin() + count_ - 1;
    auto closest = std::lower_bound(edges_.begin(), last, position);
    if (closest != edges_.begin() && position - closest[-1] <= std::abs(*closest - position)) --closest;
    return static_cast<int>(closest - edges_.begin());
}

// A positive step is the distance in pixels between interpolated samples; otherwise the line takes
// the nearest pixel once per pixel of length. Ends outside the sampled area are cropped rather
// than refused. Paper is added before sharpening, so that the kernel sees a continuous line and
// the raw and sharpened samples stay equal in number.
bool ScanLine::Construct(const ZVImage& image, ZVPoint from, ZVPoint to, float step, bool sharpen,
                         PaperBeyondEdge paper) {
    Clear();
    const ZVPoint requestedFrom = from;
    const ZVPoint requestedTo = to;
    if (!CropToArea(from, to, SampledArea(image))) return false;
    const float segmentLength = ZVDistanceBetweenTwoPoints(from, to);
    if (segmentLength < kMinLength) return false;

    step_ = step > 0 ? step : 1;
    LayOut(from, to, segmentLength / step_);
    if (step > 0)
        ZVImageProcessing_SW_SIMD::SampleLine(image, from, sampleStep_, pixels_);
    else
        SampleTruncated(image, from + ZVPoint{0.5f, 0.5f}, sampleStep_, pixels_);
    // Six pixels at a step of 0.5 make 12 samples. A negative or NaN length gives none, and the
    // cap is applied before the conversion because a float too large for an int has no defined
    // result.
    const auto samplesOf = [this](float pixels) {
        const float samples = std::ceil(pixels / step_);
        return samples > 0 ? static_cast<int>(std::min(samples, kMostPaperSamples)) : 0;
    };
    // What cropping took off is given back as an extension, so the line still reaches the
    // requested ends: a start moved from x = -20 to x = 1 on a level line adds 21 pixels before
    // it.
    const float cutBefore = paper.imageEdge ? ZVDistanceBetweenTwoPoints(requestedFrom, from) : 0;
    const float cutAfter = paper.imageEdge ? ZVDistanceBetweenTwoPoints(to, requestedTo) : 0;
    ExtendWithPaper(image, samplesOf(paper.before + cutBefore), samplesOf(paper.after + cutAfter), paper.imageEdge);

    filtered_ = sharpen && samplesCount() >= kMinSharpenedSamples;
    if (filtered_) {
        rawPixels_ = pixels_;
        const auto kernel = step > kCoarseStep ? std::span<const float>(kCoarseSharpening) : kFineSharpening;
        ZVImageProcessing_SW_SIMD::ApplyKernelToBuffer1D_int(rawPixels_, pixels_, kernel);
    }
    return !isEmpty();
}

// Unlike Construct(), refuses a segment that leaves the sampled area and adds no paper. A positive
// `samples` fixes the number of samples whatever the length; otherwise there is about one per
// pixel.
bool ScanLine::ConstructQuick(const ZVImage& image, ZVPoint from, ZVPoint to, int smoothWindow, int samples) {
    Clear();
    const ZVRect area = SampledArea(image);
    const float segmentLength = ZVDistanceBetweenTwoPoints(from, to);
    if (!area.Contains(from) || !area.Contains(to) || segmentLength < kMinQuickLength) return false;

    LayOut(from, to, samples > 0 ? static_cast<float>(samples) : segmentLength);
    step_ = Length(sampleStep_);
    filtered_ = smoothWindow > 0;
    if (filtered_) {
        rawPixels_.resize(pixels_.size());
        ZVImageProcessing_SW_SIMD::SampleLine(image, from, sampleStep_, rawPixels_);
        ZVSmoothPixels(rawPixels_, pixels_, smoothWindow);
    } else {
        SampleTruncated(image, from, sampleStep_, pixels_);
    }
    return true;
}

// Where the image's edges are the picture's, the line reads on as if paper of the line's lightest grey lay beyond them,
// pixel by pixel, interpolated with the picture's own pixels as they are among themselves. Elsewhere all that lies
// beyond the edge reads as that paper. The nearest pixel would not do: at two samples a pixel it makes steps of two
// equal samples next to the edge, and a step at the edge itself that no blurred picture shows, on which sharpening
// rings into a false bar and space.
void ScanLine::ExtendWithPaper(const ZVImage& image, int before, int after, bool imageEdge) {
    if ((before <= 0 && after <= 0) || pixels_.empty()) return;
    // The lightest grey has to be taken before the buffer grows, as the new entries are not yet
    // samples.
    const uint8_t paper = *std::ranges::max_element(pixels_);
    const int columns = std::min(image.width, image.contentWidth);
    const int rows = std::min(image.height, image.contentHeight);
    const auto pixelAt = [&](int x, int y) -> float {
        return x >= 0 && y >= 0 && x < columns && y < rows ? image.At(x, y) : paper;
    };
    const auto sampleAt = [&](ZVPoint point) {
        if (!imageEdge) return paper;
        const auto x = static_cast<int>(std::floor(point.x));
        const auto y = static_cast<int>(std::floor(point.y));
        // The fractions are measured from the floor, which also holds for negative coordinates: at
        // x = -0.25 the left pixel is column -1, which is paper, and column 0 weighs 0.75. Paper
        // of 200 beside a pixel of 100 then reads 125.
        const float right = point.x - static_cast<float>(x);
        const float down = point.y - static_cast<float>(y);
        const float upper = std::lerp(pixelAt(x, y), pixelAt(x + 1, y), right);
        const float lower = std::lerp(pixelAt(x, y + 1), pixelAt(x + 1, y + 1), right);
        return static_cast<uint8_t>(std::lerp(upper, lower, down));
    };
    // No pixel of the picture is among those that the sample is interpolated from.
    const auto isBeyond = [&](ZVPoint point) {
        return !imageEdge || !(point.x > -1 && point.y > -1 && point.x < columns && point.y < rows);
    };
    const size_t sampled = pixels_.size();
    pixels_.resize(sampled + std::max(before, 0) + std::max(after, 0));
    // The old and new places overlap and the samples move towards the end, so they are copied last
    // to first.
    std::copy_backward(pixels_.begin(), pixels_.begin() + static_cast<std::ptrdiff_t>(sampled),
                       pixels_.begin() + static_cast<std::ptrdiff_t>(sampled + std::max(before, 0)));
    // Counts outwards from the old start, so the first sample made goes next to the picture. Only
    // samples made of nothing but paper are counted in `paperBefore_`.
    for (int i = 0; i < before; ++i) {
        const ZVPoint point = startPoint_ - sampleStep_ * static_cast<float>(i + 1);
        pixels_[before - 1 - i] = sampleAt(point);
        paperBefore_ += isBeyond(point) ? 1 : 0;
    }
    const ZVPoint last = startPoint_ + sampleStep_ * static_cast<float>(sampled - 1);
    for (int i = 0; i < after; ++i) {
        const ZVPoint point = last + sampleStep_ * static_cast<float>(i + 1);
        pixels_[std::max(before, 0) + sampled + i] = sampleAt(point);
        paperAfter_ += isBeyond(point) ? 1 : 0;
    }
    // Moved only now, because the loops above measure from the old start. Run positions count from
    // this point, so it must belong to sample 0.
    startPoint_ -= sampleStep_ * static_cast<float>(std::max(before, 0));
    endPoint_ += sampleStep_ * static_cast<float>(std::max(after, 0));
}

// The vectors of runs keep their memory for the next line; a cached count of zero is what makes
// them stale. Resetting the radius forces the dilated samples to be made anew.
void ScanLine::Clear() {
    pixels_.clear();
    paperBefore_ = paperAfter_ = 0;
    filtered_ = false;
    dilatedRadius_ = 0;
    cachedCount_ = 0;
    current_ = -1;
}

// The count is rounded down but the step is not adjusted for it: a length of 10.7 at one sample
// per pixel gives 10 samples exactly a pixel apart. The last sample therefore lies at least about
// a step short of `to`.
void ScanLine::LayOut(ZVPoint from, ZVPoint to, float samples) {
    startPoint_ = from;
    endPoint_ = to;
    sampleStep_ = (to - from) / samples;
    pixels_.resize(static_cast<size_t>(samples));
}

int ScanLine::GetElementsByThreshold(float threshold, int maxElements, int dilation) {
    // Written as a negation so that a NaN threshold is refused too.
    if (isEmpty() || !(threshold >= kMinThreshold && threshold <= kMaxThreshold)) return 0;
    for (current_ = 0; current_ < cachedCount_; ++current_) {
        const LineElements& cached = elementsCache_[current_];
        if (cached.threshold_ == static_cast<int>(threshold) && cached.dilation_ == dilation) return cached.count_;
    }
    // After a search without success `current_` equals the old count, so it already names the
    // entry to fill. Entries left over from earlier lines are reused before a new one is added.
    if (cachedCount_++ == std::ssize(elementsCache_)) elementsCache_.emplace_back();
    LineElements& runs = elementsCache_[current_];
    runs.dilation_ = dilation;
    FindRuns(dilation > 0 ? DilatedPixels(dilation) : pixels(), threshold,
             maxElements > 0 ? maxElements : samplesCount(), runs);
    return runs.count_;
}

void ScanLine::FindRuns(std::span<const uint8_t> profile, float threshold, int maxEdges, LineElements& runs) {
    runs.origin_ = startPoint_;
    runs.sampleStep_ = sampleStep_;
    runs.threshold_ = static_cast<int>(threshold);
    // Dark means below the whole part of the threshold: at 100.7 a sample of 100 is light.
    // EdgeWindow must judge samples in the same way.
    runs.firstIsDark_ = profile[0] < runs.threshold_;
    if (crossings_.size() < profile.size()) crossings_.resize(profile.size());
    const int edgeCount =
        std::min(ZVImageProcessing_SW_SIMD::FindCrossings(profile, runs.threshold_, crossings_), maxEdges);
    // One run more than there are edges. The vectors only grow, so `count_` and not their size
    // tells how many entries are valid.
    runs.count_ = edgeCount + 1;
    if (std::ssize(runs.widths_) < runs.count_) {
        runs.widths_.resize(runs.count_);
        runs.edges_.resize(runs.count_ + 1);
    }

    runs.edges_[0] = 0;
    ZVImageProcessing_SW_SIMD::PlaceCrossings(profile, threshold, std::span(crossings_).first(edgeCount),
                                              std::span(runs.edges_).subspan(1, edgeCount));
    for (int run = 0; run < edgeCount; ++run) runs.widths_[run] = runs.edges_[run + 1] - runs.edges_[run];
    // When the limit on edges is reached, the last run is cut off just after its first edge, since
    // where it ends was not looked for.
    const int lastSample = edgeCount == maxEdges ? crossings_[edgeCount - 1] + 1 : samplesCount() - 1;
    runs.widths_[edgeCount] = static_cast<float>(lastSample) - runs.edges_[edgeCount];
    runs.edges_[runs.count_] = static_cast<float>(samplesCount());
    // Paper beyond the picture's edge goes on for as long as any quiet zone needs, though the line ends sooner.
    const bool firstIsPaper = !runs.firstIsDark_ && (edgeCount == 0 || runs.edges_[1] >= paperBefore_);
    // Only the width grows, while the edges stay on the line. With 6 samples of paper and the
    // first edge at 9.5, the first run becomes 4105.5 wide. An edge within the paper means that
    // the run doesn't cover it all, and nothing is added.
    if (paperBefore_ > 0 && firstIsPaper) runs.widths_[0] += kMostPaperSamples;
    // Runs alternate, so an even number of edges ends in the colour of the first run: light first
    // and three edges make light, dark, light, dark.
    const bool lastIsDark = runs.firstIsDark_ == (edgeCount % 2 == 0);
    const bool lastIsPaper = !lastIsDark && lastSample == samplesCount() - 1 &&
                             runs.edges_[edgeCount] <= static_cast<float>(samplesCount() - paperAfter_);
    // A line without edges is a single run, which must not be lengthened for the paper at both
    // ends.
    if (paperAfter_ > 0 && lastIsPaper && (edgeCount > 0 || paperBefore_ == 0))
        runs.widths_[edgeCount] += kMostPaperSamples;
}

const LineElements& ScanLine::elements() const {
    static const LineElements kNone;
    return current_ < 0 ? kNone : elementsCache_[current_];
}

// Two points within a pixel of each other give no reliable direction and count as one point. Where
// the lines have no intersection, `a` stands in for it.
int ScanLine::ZVGetClosestElementIndexFromLine(ZVPoint a, ZVPoint b) const {
    if (ZVDistanceBetweenTwoPoints(a, b) <= 1) return elements().ClosestRun(a);
    return elements().ClosestRun(ZVLineIntersection(a, b, startPoint_, endPoint_).value_or(a));
}

// Works from the raw samples, not the sharpened ones. The buffer holds one radius at a time, so
// asking for another overwrites what an earlier span shows.
std::span<const uint8_t> ScanLine::DilatedPixels(int radius) {
    if (radius <= 0) return rawPixels();
    if (radius != dilatedRadius_) {
        dilatedPixels_.resize(pixels_.size());
        dilatePixels(rawPixels(), radius, dilatedPixels_);
        dilatedRadius_ = radius;
    }
    return dilatedPixels_;
}

float ScanLine::angle() const { return AngleOf(sampleStep_); }

// Looks at the middle half only, so the ends have no influence: of 10 samples, those from 2 to 5.
// Fewer than four samples leave nothing to look at and give 127.
int ScanLine::MidGrey(std::span<const uint8_t> samples) {
    const size_t quarter = samples.size() / 4;
    uint8_t darkest = 255;
    uint8_t lightest = 0;
    for (const uint8_t sample : samples.subspan(quarter, 2 * quarter)) {
        darkest = std::min(darkest, sample);
        lightest = std::max(lightest, sample);
    }
    return (darkest + lightest) / 2;
}

// Keeps a view of the line's samples and not a copy, so the window must not be used after the line
// is constructed again or dilated by another radius.
EdgeWindow::EdgeWindow(ScanLine& line, ZVPoint point, float distance, int dilation) {
    if (line.isEmpty()) return;
    const ZVPoint step = line.sampleStep();
    const float stepLength = Length(step);
    // The point is projected onto the line and its place counted in samples. With samples half a
    // pixel apart, a distance of 3 pixels is a reach of 6 samples.
    const float along = Dot(point - line.startPoint(), step) / (stepLength * stepLength);
    const float reach = distance / stepLength;
    const int last = line.samplesCount() - 1;
    const auto sampleBefore = [last](float position) {
        return static_cast<int>(std::floor(std::clamp(position, -1.f, static_cast<float>(last + 1))));
    };
    const std::span<const uint8_t> profile = dilation > 0 ? line.DilatedPixels(dilation) : line.pixels();
    samples_ = profile;
    if (std::isfinite(along) && std::isfinite(reach)) {
        // A sample more at each end allows for rounding.
        const int first = std::max(sampleBefore(along - reach) - 2, 0);
        // For a place of 20 and a reach of 6 the window runs from sample 12 to 28, this end being
        // exclusive. If the place or reach is not finite, the whole profile stays in use.
        const int end = std::min(sampleBefore(along + reach) + 3, last + 1);
        samples_ = profile.subspan(first, std::max(end - first, 0));
    }
    for (const uint8_t sample : samples_) {
        darkest_ = std::min(darkest_, sample);
        lightest_ = std::max(lightest_, sample);
    }
}

bool EdgeWindow::MayBeginRun(float threshold, bool dark) const {
    if (!(threshold >= ScanLine::kMinThreshold && threshold <= ScanLine::kMaxThreshold)) return false;
    const int level = static_cast<int>(threshold);
    // A run can only begin where both dark and light samples are present, which settles many
    // thresholds without a loop.
    if (darkest_ >= level || lightest_ < level) return false;
    for (size_t i = 0; i + 1 < samples_.size(); ++i)
        if ((samples_[i] < level) != dark && (samples_[i + 1] < level) == dark) return true;
    return false;
}

// Samples beyond either end repeat the end sample: 10, 20, 30 with a window of 3 gives 13, 20, 26.
// The destination must not be the source, whose samples are read again when they leave the window.
void ZVSmoothPixels(std::span<const uint8_t> source, std::span<uint8_t> destination, int window) {
    const int count = static_cast<int>(source.size());
    const int reach = window / 2;
    const auto at = [&](int i) { return source[std::clamp(i, 0, count - 1)]; };
    // Dividing by a multiplication: with 40 bits after the point, the quotient of any sum of bytes in a window of up to
    // 2^20 is exact, and the loop avoids a division for every pixel.
    constexpr int kShift = 40;
    // Adding one keeps exact quotients from falling short: for a sum of 60 and a window of 3, the
    // reciprocal rounded down would give 19 instead of 20.
    const uint64_t reciprocal = (uint64_t{1} << kShift) / window + 1;
    int64_t sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += at(i);
    const auto put = [&](int i) {
        destination[i] = static_cast<uint8_t>(static_cast<uint64_t>(sum) * reciprocal >> kShift);
    };
    // Only near the ends does the next window reach past the samples; in between it needs no clamping.
    int i = 0;
    for (; i < std::min(reach, count); ++i) {
        put(i);
        sum += at(i + reach + 1) - at(i - reach);
    }
    for (; i < count - reach - 1; ++i) {
        put(i);
        sum += source[i + reach + 1] - source[i - reach];
    }
    for (; i < count; ++i) {
        put(i);
        sum += at(i + reach + 1) - at(i - reach);
    }
}

// Each result is the darkest sample within `radius` on either side, so dark runs grow and light
// ones shrink. The cost doesn't depend on the radius. The destination must not be the source, as
// results are written ahead of the samples still to be read.
void dilatePixels(std::span<const uint8_t> source, int radius, std::span<uint8_t> destination) {
    // Every window is the tail of one stretch of its own length and the head of the next.
    const int count = static_cast<int>(source.size());
    const int window = 2 * radius + 1;
    // The first `radius` results get no tail, and the head pass takes a minimum with what is
    // already there.
    std::ranges::fill(destination, 255);
    // Goes on past the last sample so that the head pass also completes the last `radius` results.
    for (int first = 0; first < count + radius; first += window) {
        uint8_t tail = 255;
        // With a radius of 1, result 3 covers samples 2 to 4: sample 2 comes from here as the tail
        // of stretch 0 to 2, and samples 3 and 4 from the head of the next stretch.
        for (int i = std::min(first + window, count) - 1; i >= first; --i) {
            tail = std::min(tail, source[i]);
            if (i + radius < count) destination[i + radius] = tail;
        }
        uint8_t head = 255;
        for (int i = first; i < std::min(first + window, count + radius); ++i) {
            if (i < count) head = std::min(head, source[i]);
            if (i >= radius) destination[i - radius] = std::min(destination[i - radius], head);
        }
    }
}

}  // namespace NSZentrova
