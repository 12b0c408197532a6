#include "documents/mrz/illumination.h"

#include <allheaders.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "documents/mrz/pix_tools.h"
#include "imaging/filters.h"

namespace NSZentrova {
namespace {

constexpr int kPaperFrom = 192;  // after the last mapping

struct NumaDeleter {
    void operator()(Numa* numbers) const { numaDestroy(&numbers); }
};
using NumaPtr = std::unique_ptr<Numa, NumaDeleter>;

float SumOf(std::span<const float> bins) { return std::accumulate(bins.begin(), bins.end(), 0.f); }

// Of those bins from `first` to `last` that exist.
float MeanOf(std::span<const float> bins, int first, int last) {
    first = std::max(first, 0);
    const int count = std::min<int>(last + 1, std::ssize(bins)) - first;
    return SumOf(bins.subspan(first, count)) / count;
}

PixPtr WithoutShading(const ZVImage& strip) {
    constexpr float kShadingSigma = 11;
    constexpr float kShadingCutoff = 0.0007f;
    ZVImage flat(strip.width, strip.height);
    ZVImageProcessing_SW::ApplyGausToImage(strip, flat, kShadingSigma, kShadingCutoff);
    std::ranges::transform(strip.Bytes(), flat.Bytes(), flat.pixels,
                           [](int grey, int shading) { return (255 - shading + grey) >> 1; });
    return ZVPixFromZVImage(flat);
}

PixPtr Mapped(Pix* pix, int black, int white) { return PixPtr(pixGammaTRC(nullptr, pix, 1, black, white)); }

PixPtr Stretched(Pix* pix, bool sharpen) {
    constexpr int kSharpeningReach = 3;
    constexpr float kSharpeningAmount = 0.5f;
    int darkest = 0;
    int lightest = 0;
    pixGetRangeValues(pixCropByScale(pix, 0.5f, 0.8f).get(), 1, 0, &darkest, &lightest);
    if (darkest >= lightest) return nullptr;
    PixPtr stretched = Mapped(pix, darkest, lightest);
    if (sharpen) stretched.reset(pixUnsharpMasking(stretched.get(), kSharpeningReach, kSharpeningAmount));
    return stretched;
}

// The foot of the paper's peak, searched for well above the grey that parts ink from paper.
int PaperLevel(std::span<const float> smoothed, int split) {
    constexpr int kSearchFrom = 64;
    constexpr int kSearchEnd = 96;
    constexpr int kWindow = 5;
    constexpr float kRise = 1.5f;
    const int end = std::min(split + kSearchEnd, 255);
    for (int first = split + kSearchFrom, level = first; level < end; ++level)
        if (MeanOf(smoothed, level - kWindow, level) > kRise * MeanOf(smoothed, first - kWindow, first)) return level;
    return end;
}

struct InkAndPaper {
    int ink = 0;
    int paper = 0;
};

InkAndPaper MeasureLevels(Pix* stretched) {
    constexpr int kSmoothingReach = 3;
    constexpr int kLightestInk = 64;
    constexpr int kBelowInkPeak = 5;
    // The middle of the strip, where only text and paper are.
    std::vector<float> histogram = getCroppedHistogram(stretched, 0.6f, 0.9f);
    const std::vector<float> smoothed = smoothHistogram(histogram, kSmoothingReach);
    const int inkPeak = std::max_element(smoothed.begin(), smoothed.begin() + kLightestInk + 1) - smoothed.begin();
    const NumaPtr numbers(numaCreateFromFArray(histogram.data(), std::ssize(histogram), L_COPY));
    int split = 0;
    numaSplitDistribution(numbers.get(), 0, &split, nullptr, nullptr, nullptr, nullptr, nullptr);
    return {std::max(inkPeak - kBelowInkPeak, 0), PaperLevel(smoothed, split)};
}

// The grey that the darkest few of a band's pixels reach, rows `top` to `bottom` of columns `left` to `right`.
int DarkestOf(Pix* pix, int left, int right, int top, int bottom) {
    constexpr float kDarkShare = 0.05f;
    std::array<int, 256> counts{};
    const l_uint32* data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++counts[GET_DATA_BYTE(data + y * wordsPerLine, x)];
    const int wanted = Truncate((right - left) * (bottom - top) * kDarkShare);
    int grey = 0;
    for (int seen = counts[0]; grey < 255 && seen <= wanted; seen += counts[++grey]) {
    }
    return grey;
}

// Maps `stretched` between a black point of each column and the paper's level. Glare pales the ink across part of a
// strip, so each band of columns has its own black point, never lower than the strip's and never more than a share of
// the way to the paper, interpolated between the bands' middles.
PixPtr MappedLocally(Pix* stretched, int ink, int paper) {
    constexpr int kBands = 12;
    constexpr float kHighestBlack = 0.25f;
    const int width = pixGetWidth(stretched);
    const int height = pixGetHeight(stretched);
    const int highest = ink + Truncate((paper - ink) * kHighestBlack);
    std::array<float, kBands> blacks{};
    for (int band = 0; band < kBands; ++band)
        blacks[band] = static_cast<float>(std::clamp(
            DarkestOf(stretched, band * width / kBands, (band + 1) * width / kBands, height / 20, height - height / 20),
            ink, highest));
    PixPtr mapped(pixCopy(nullptr, stretched));
    l_uint32* data = pixGetData(mapped.get());
    const int wordsPerLine = pixGetWpl(mapped.get());
    const float bandWidth = static_cast<float>(width) / kBands;
    for (int x = 0; x < width; ++x) {
        const float at = std::clamp((x + 0.5f) / bandWidth - 0.5f, 0.f, kBands - 1.f);
        const int below = std::min(Truncate(at), kBands - 2);
        const float black = blacks[below] + (blacks[below + 1] - blacks[below]) * (at - below);
        const float range = std::max(paper - black, 1.f);
        for (int y = 0; y < height; ++y) {
            l_uint32* line = data + y * wordsPerLine;
            const float grey = (GET_DATA_BYTE(line, x) - black) * 255 / range;
            SET_DATA_BYTE(line, x, std::clamp(Round(grey), 0, 255));
        }
    }
    return mapped;
}

// Lowers the paper's level until no more is dark than text can account for.
PixPtr WithWhitePaper(Pix* stretched, float largestInkShare) {
    constexpr int kStep = 8;
    constexpr int kSmallestRange = 64;
    auto [ink, paper] = MeasureLevels(stretched);
    PixPtr mapped = Mapped(stretched, ink, paper);
    while (calculateBlackPixelRatio(mapped.get(), kPaperFrom) > largestInkShare &&
           paper - kStep >= ink + kSmallestRange) {
        paper -= kStep;
        mapped = Mapped(stretched, ink, paper);
    }
    mapped = MappedLocally(stretched, ink, paper);
    pixThresholdToValue(mapped.get(), mapped.get(), kPaperFrom + 1, 255);
    return mapped;
}

// Maps each pixel between the darkest and the lightest grey round it, so that glare, which pales the ink and the paper
// alike, leaves the strokes it crosses as dark as those elsewhere. Where the neighbourhood is flatter than the faintest
// print, it is taken for paper and mapped from its own lightest grey downward.
PixPtr LevelledLocally(Pix* stretched) {
    constexpr int kReachAlong = 15;   // about a character's width on either side
    constexpr int kReachAcross = 12;  // half a line, so that a row between lines sees ink
    constexpr int kSmoothing = 14;
    constexpr int kFaintestPrint = 64;
    constexpr float kPaperFromShare = 0.75f;  // of the way from the ink round a pixel to the paper
    // No zone is this small, and Leptonica would shrink the window and complain.
    if (pixGetWidth(stretched) <= 2 * kSmoothing || pixGetHeight(stretched) <= 2 * kSmoothing) return nullptr;
    const PixPtr darkest(pixErodeGray(stretched, 2 * kReachAlong + 1, 2 * kReachAcross + 1));
    const PixPtr lightest(pixDilateGray(stretched, 2 * kReachAlong + 1, 2 * kReachAcross + 1));
    const PixPtr black(pixBlockconv(darkest.get(), kSmoothing, kSmoothing));
    const PixPtr white(pixBlockconv(lightest.get(), kSmoothing, kSmoothing));
    if (!black || !white) return nullptr;
    PixPtr mapped(pixCopy(nullptr, stretched));
    const int width = pixGetWidth(stretched);
    const int height = pixGetHeight(stretched);
    for (int y = 0; y < height; ++y) {
        l_uint32* line = pixGetData(mapped.get()) + y * pixGetWpl(mapped.get());
        const l_uint32* blackLine = pixGetData(black.get()) + y * pixGetWpl(black.get());
        const l_uint32* whiteLine = pixGetData(white.get()) + y * pixGetWpl(white.get());
        for (int x = 0; x < width; ++x) {
            const int paper = GET_DATA_BYTE(whiteLine, x);
            const int ink = std::min<int>(GET_DATA_BYTE(blackLine, x), paper - kFaintestPrint);
            const int grey = Truncate((GET_DATA_BYTE(line, x) - ink) * 255 / ((paper - ink) * kPaperFromShare));
            SET_DATA_BYTE(line, x, std::clamp(grey, 0, 255));
        }
    }
    pixThresholdToValue(mapped.get(), mapped.get(), kPaperFrom + 1, 255);
    return mapped;
}

// The strip without its shading and stretched to the greys of its middle; null when it is too small or flat.
PixPtr Evened(const ZVImage& strip, float upscale) {
    constexpr int kNarrowestStrip = 32;
    constexpr int kLowestStrip = 20;
    if (strip.width < kNarrowestStrip || strip.height < kLowestStrip) return nullptr;
    return Stretched(WithoutShading(strip).get(), upscale > 1);
}

}  // namespace

PixPtr equalizeIllumination(const ZVImage& strip, float upscale) {
    // Magnified strokes are softer, and so wider.
    constexpr float kMagnified = 1.5f;
    constexpr float kInkShare = 0.18f;
    constexpr float kMagnifiedInkShare = 0.22f;
    const PixPtr stretched = Evened(strip, upscale);
    return stretched ? WithWhitePaper(stretched.get(), upscale > kMagnified ? kMagnifiedInkShare : kInkShare) : nullptr;
}

PixPtr equalizeIlluminationBold(const ZVImage& strip, float upscale) {
    constexpr float kInkShare = 0.3f;
    const PixPtr stretched = Evened(strip, upscale);
    return stretched ? WithWhitePaper(stretched.get(), kInkShare) : nullptr;
}

PixPtr equalizeIlluminationLocally(const ZVImage& strip, float upscale) {
    const PixPtr stretched = Evened(strip, upscale);
    return stretched ? LevelledLocally(stretched.get()) : nullptr;
}

}  // namespace NSZentrova
