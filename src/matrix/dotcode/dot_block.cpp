/*
 * Finds the dots in one block of an image and derives the layout of their pattern from a spectrum.
 * The automatic search tries several thresholds through GetDots and keeps the dots with the
 * highest sum of qualities. GetAnglesFFT then redraws the kept dots as uniform discs and analyses
 * that drawing, so dots must have been found before it is called. The methods share the dot list,
 * whose first element serves as the model for the drawing.
 */
#include "matrix/dotcode/dot_block.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "foundation/geometry.h"

namespace NSZentrova::dotcode {

GreyRange SampledGreyRange(const ZVImage& image, ZVRectInt area) {
    constexpr int kSampleStep = 4;
    // An area that reaches past the image is refused as a whole, not clipped.
    if (area.Empty() || ClipToImage(area, image) != area) return {};
    // The range starts inverted, so the first sample sets both ends.
    GreyRange range{255, 0};
    for (int y = area.y; y < area.y + area.height; y += kSampleStep)
        for (int x = area.x; x < area.x + area.width; x += kSampleStep) {
            range.darkest = std::min<int>(range.darkest, image.At(x, y));
            range.lightest = std::max<int>(range.lightest, image.At(x, y));
        }
    range.middle = (range.darkest + range.lightest) / 2;
    return range;
}

namespace {

// The most common diameter, from a histogram of whole pixels read between its bins.
float SizeMode(std::span<const ZVDot> dots) {
    constexpr int kBins = 16;
    std::array<int, kBins + 1> counts{};
    // Sizes are rounded to the nearest bin, and those from 14.5 up share bin 15.
    for (const ZVDot& dot : dots) ++counts[std::min(Truncate(dot.size + 0.5f), kBins - 1)];
    float mode = 1;
    float highest = -1;
    for (float size = 1; size < kBins - 1; size += 0.25f) {
        const int bin = Truncate(size);
        // With 4 dots in bin 3 and 6 in bin 4, size 3.5 gets the height 5. Equal heights keep the
        // smaller size.
        const float height = counts[bin] + (counts[bin + 1] - counts[bin]) * (size - bin);
        if (height > highest) std::tie(mode, highest) = std::pair(size, height);
    }
    return mode;
}

}  // namespace

int DotBlock::GetDots(DotsDetector& detector, int threshold, bool dark) {
    constexpr int kFewestFound = 3;
    constexpr int kFewestKept = 4;
    constexpr float kMostSizeDeviation = 1.5f;
    constexpr float kLeastSeparation = 2;
    // Zeroed before the first return, so that a failed search cannot win a comparison of sums with
    // the quality of an earlier one.
    qualitySum_ = 0;
    const std::vector<ZVDot> found = detector.FindDots(area_, threshold, dark);
    if (std::ssize(found) < kFewestFound) return 0;

    const float mode = SizeMode(found);
    const ZVPoint centre = ToPoint({area_.x, area_.y}) + ToPoint({area_.width - 1, area_.height - 1}) / 2;
    dots_.clear();
    size_t best = 0;
    float bestScore = 0;
    for (const ZVDot& dot : found) {
        const auto isNear = [&](const ZVDot& kept) { return Length(kept.centre - dot.centre) < kLeastSeparation; };
        // Of dots closer together than the least separation, the one that the detector listed
        // first stays.
        if (ZVPositiveDeviation(dot.size, mode) >= kMostSizeDeviation || std::ranges::any_of(dots_, isNear)) continue;
        qualitySum_ += dot.quality;
        // Near the middle, the dot's neighbours are likely to be in the block too.
        const float score = (area_.width - Length(dot.centre - centre)) * dot.quality;
        // The dot is not yet stored, so the current size of the list is the index it is about to
        // get.
        if (dots_.empty() || score > bestScore) std::tie(best, bestScore) = std::pair(dots_.size(), score);
        dots_.push_back(dot);
    }
    if (std::ssize(dots_) < kFewestKept) {
        dots_.clear();
        qualitySum_ = 0;
        return 0;
    }
    // GetAnglesFFT takes the polarity and the diameter for its drawing from the first dot.
    std::swap(dots_[0], dots_[best]);
    return static_cast<int>(dots_.size());
}

int DotBlock::GetDotsWithAutomaticThreshold(DotsDetector& detector) {
    // Dots cover a small share of their symbol's area, and of a block inside it.
    constexpr float kLeastShare = 0.03f;
    constexpr float kMostShare = 0.15f;
    constexpr int kThresholdStep = 12;
    const GreyRange range = SampledGreyRange(image_, area_);
    // Greys from 40 to 100 give the candidates 70, 82, 58, 94 and 46 in this order; 106 and 34
    // fall outside the range.
    std::vector<int> candidates{range.middle};
    for (int offset = kThresholdStep; offset <= 3 * kThresholdStep; offset += kThresholdStep) {
        if (range.middle + offset < range.lightest) candidates.push_back(range.middle + offset);
        if (range.middle - offset > range.darkest) candidates.push_back(range.middle - offset);
    }

    // Counting all pixels once lets the share below each threshold be summed without reading the
    // block again.
    std::array<int, 256> histogram{};
    for (int y = area_.y; y < area_.y + area_.height; ++y)
        for (const uint8_t grey : std::span(image_.Row(y) + area_.x, area_.width)) ++histogram[grey];
    const float pixels = static_cast<float>(area_.width) * area_.height;

    std::vector<ZVDot> bestDots;
    float bestSum = 0;
    for (const int threshold : candidates) {
        const float darkShare = std::accumulate(histogram.begin(), histogram.begin() + threshold, 0) / pixels;
        // The smaller side of the split is taken for the dots, whichever polarity they have. In a
        // block of 64 by 64 pixels it must hold 123 to 614 of them.
        if (std::min(darkShare, 1 - darkShare) < kLeastShare || std::min(darkShare, 1 - darkShare) > kMostShare)
            continue;
        // A dark share of 0.1 means dark dots, one of 0.9 bright dots.
        GetDots(detector, threshold, darkShare <= 0.5f);
        if (qualitySum_ > bestSum) {
            // A copy is needed, since the next threshold overwrites the list. On equal sums the
            // earlier candidate stays, so the middle grey has precedence.
            bestDots = dots_;
            bestSum = qualitySum_;
        }
    }
    // The members still hold the result of the last threshold tried, so the best one is put back.
    // If no threshold qualified, this leaves no dots and a sum of 0.
    dots_ = std::move(bestDots);
    qualitySum_ = bestSum;
    return static_cast<int>(dots_.size());
}

const ZVDotsInfo& DotBlock::GetAnglesFFT(bool overBlockPixels) {
    constexpr float kAxisWeight = 0.1f;  // the block's own edges, and any upright print, put their power there
    const int side = area_.width;
    // The width alone sets the side of the drawing, so the block is taken to be square. The upper
    // limit keeps the spectrum within its fixed buffer.
    if (dots_.empty() || side % 32 != 0 || side > kLargestWindow) return dotsInfo_ = {};
    const bool dark = dots_.front().dark;
    ZVImage drawing = ZVImage::Filled(side, side, dark ? 255 : 0);
    // Halving the greys keeps the background on the side opposite the dots: a grey of 200 becomes
    // 228 behind dark dots and 100 behind bright ones.
    if (overBlockPixels)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                drawing.At(x, y) = static_cast<uint8_t>(image_.At(area_.x + x, area_.y + y) / 2 + (dark ? 128 : 0));
    // One diameter serves all dots, so differences in their measured sizes do not enter the
    // spectrum.
    const int diameter = std::clamp(Truncate(dots_.front().size + 0.5f), 2, 8);
    for (const ZVDot& dot : dots_) {
        const ZVPointInt at = Truncate(dot.centre - ToPoint({area_.x, area_.y}) + ZVPoint{0.5f, 0.5f});
        // A dot is skipped only when its centre lies outside; StampDisc cuts off discs that cross
        // the edge.
        if (drawing.Contains(at.x, at.y)) StampDisc(drawing, at, diameter, !dot.dark);
    }
    std::array<float, kLargestWindow * kLargestWindow> spectrum;
    const std::span<float> used = std::span(spectrum).first(side * side);
    ZVFFTGetAmplitudes(drawing, {0, 0}, side, used);
    return dotsInfo_ = ZVFFTGetDotsInfo(used, side, kAxisWeight);
}

void StampDisc(ZVImage& image, ZVPointInt centre, int diameter, bool bright) {
    constexpr int kSubsamples = 4;
    const float radius = diameter / 2.f;
    // A diameter of 5 at 10 covers pixels 8 to 12 with its middle at 10.5, the middle of pixel 10;
    // a diameter of 4 covers 8 to 11 around 10.0.
    const ZVPointInt corner = centre - ZVPointInt{diameter / 2, diameter / 2};
    const ZVPoint middle = ToPoint(corner) + ZVPoint{radius, radius};
    for (int y = corner.y; y < corner.y + diameter; ++y)
        for (int x = corner.x; x < corner.x + diameter; ++x) {
            if (!image.Contains(x, y)) continue;
            int covered = 0;
            for (int sy = 0; sy < kSubsamples; ++sy)
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    const ZVPoint p = ToPoint({x, y}) + ZVPoint{sx + 0.5f, sy + 0.5f} / kSubsamples;
                    covered += Length(p - middle) <= radius;
                }
            // A pixel with 8 of its 16 sample points inside the disc gets a coverage of 127, which
            // softens the rim.
            const int coverage = covered * 255 / (kSubsamples * kSubsamples);
            // The pixel is replaced, not blended, even where the coverage is 0 in the corners of
            // the square.
            image.At(x, y) = static_cast<uint8_t>(bright ? coverage : 255 - coverage);
        }
}

}  // namespace NSZentrova::dotcode
