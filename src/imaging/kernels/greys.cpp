// Kernels that change grey values pixel by pixel or by the 3x3 neighbourhood.
#include <optional>

#include "imaging/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each instruction set, so this path must
// stay that of this file. What stands under HWY_ONCE is compiled a single time.
#define HWY_TARGET_INCLUDE "imaging/kernels/greys.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// The darkest and brightest of the whole blocks; measuring stops once they are `enough` apart.
void FindExtremes(const uint8_t* pixels, std::size_t count, int enough, int* darkest, int* brightest) {
    constexpr std::size_t kBlock = 128;
    // The lanes are reduced to one darkest and one brightest only after every 64 blocks, or 8192
    // pixels, so measuring can run on by up to that much after the range is wide enough.
    constexpr std::size_t kBlocksPerCheck = 64;
    const hn::CappedTag<uint8_t, kBlock> d;
    auto low = hn::Set(d, 255);
    auto high = hn::Zero(d);
    // Of 300 pixels, 256 are measured. Below 128 pixels `end` is 0 and both outputs keep what the
    // caller put in them.
    const std::size_t end = count / kBlock * kBlock;
    for (std::size_t i = 0; i < end && *brightest - *darkest < enough;) {
        for (const std::size_t stop = std::min(end, i + kBlock * kBlocksPerCheck); i < stop; i += hn::Lanes(d)) {
            const auto greys = hn::LoadU(d, pixels + i);
            low = hn::Min(low, greys);
            high = hn::Max(high, greys);
        }
        uint8_t lanes[kBlock];
        hn::StoreU(low, d, lanes);
        *darkest = *std::min_element(lanes, lanes + hn::Lanes(d));
        hn::StoreU(high, d, lanes);
        *brightest = *std::max_element(lanes, lanes + hn::Lanes(d));
    }
}

// In 16-bit lanes, (above * 256 * factor) >> 16 is above * factor / 256. For greys 50 to 150 the
// factor is 65280 / 100 = 652, and grey 150 becomes 25600 * 652 >> 16 = 254. The pixels are
// changed in place, so each must be visited just once: a second visit would stretch it again.
void Stretch(uint8_t* pixels, std::size_t count, uint16_t darkest, uint16_t factor) {
    ForEachVector<uint16_t>(0, count, [=](auto d, std::ptrdiff_t i) HWY_ATTR {
        // Pixels after the last whole block of 128 were not measured and may be darker than
        // `darkest`. Saturation makes them 0, where a plain subtraction would wrap round to a
        // large number.
        const auto above = hn::SaturatedSub(LoadWidened(d, pixels + i), hn::Set(d, darkest));
        StoreNarrowed(d, hn::MulHigh(hn::ShiftLeft<8>(above), hn::Set(d, factor)), pixels + i);
    });
}

void SubtractLighting(const uint8_t* image, const uint8_t* blurred, uint8_t* fixed, std::size_t count) {
    ForEachVector<uint8_t>(0, count, [=](auto d, std::ptrdiff_t i) HWY_ATTR {
        const auto grey = hn::LoadU(d, image + i);
        const auto light = hn::LoadU(d, blurred + i);
        // One of the two saturated differences is always 0, so the result is grey - light + 128
        // held to 0 to 255 without leaving 8-bit lanes. Grey 200 on light 50 gives 128 + 150, held
        // at 255; grey 50 on light 200 gives 128 - 150, held at 0.
        const auto raised = hn::SaturatedAdd(hn::Set(d, 128), hn::SaturatedSub(grey, light));
        hn::StoreU(hn::SaturatedSub(raised, hn::SaturatedSub(light, grey)), d, fixed + i);
    });
}

// Writes exactly `area`, whose pixels all have neighbours in the image.
void Spread(const ZVImage& source, ZVImage& destination, ZVRectInt area, bool brightest) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uint8_t* rows[] = {source.Row(y - 1), source.Row(y), source.Row(y + 1)};
        uint8_t* out = destination.Row(y);
        ForEachVectorOverlapping<uint8_t>(area.x, area.x + area.width, [&](auto d, std::ptrdiff_t x) HWY_ATTR {
            auto extreme = hn::LoadU(d, rows[1] + x);
            // The neighbours are read from `source` while `destination` is written, so the two
            // must be different images: in place, a row would see the already changed row above
            // it.
            for (const uint8_t* row : rows)
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto neighbour = hn::LoadU(d, row + x + dx);
                    extreme = brightest ? hn::Max(extreme, neighbour) : hn::Min(extreme, neighbour);
                }
            hn::StoreU(extreme, d, out + x);
        });
    }
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(FindExtremes);
HWY_EXPORT(Stretch);
HWY_EXPORT(SubtractLighting);
HWY_EXPORT(Spread);

namespace ZVImageProcessing_SW_SIMD {
namespace {

// Starts inside out, with a span of -255, so the first measured pixels replace both ends. An image
// too small to be measured stays that way and is not stretched.
struct GreyRange {
    int darkest = 255;
    int brightest = 0;

    int Span() const { return brightest - darkest; }
};

std::optional<GreyRange> RangeToStretch(const ZVImage& image, int threshold) {
    GreyRange range;
    HWY_DYNAMIC_DISPATCH(FindExtremes)(image.pixels, image.Bytes().size(), threshold, &range.darkest, &range.brightest);
    // Measuring stops early only at a span of `threshold` or more, which is refused here, so a
    // range that is returned covers every whole block. The test above 0 also keeps the callers
    // from dividing by zero.
    return range.Span() > 0 && range.Span() < threshold ? std::optional(range) : std::nullopt;
}

}  // namespace

Levels GetAutoLevelsData(const ZVImage& image, uint8_t threshold) {
    const auto range = RangeToStretch(image, threshold);
    return range ? Levels{static_cast<float>(range->darkest), 255.f / range->Span()} : Levels{};
}

void AutoLevels(ZVImage& image, uint8_t threshold) {
    constexpr std::size_t kGroup = 16;
    // The span is at least 1, so the factor is at most 65280 and fits its 16 bits. Up to 15 pixels
    // at the end of the image, beyond the last whole group, keep their greys.
    if (const auto range = RangeToStretch(image, threshold)) HWY_DYNAMIC_DISPATCH(Stretch)
    (image.pixels, image.Bytes().size() / kGroup * kGroup, range->darkest, 255 * 256 / range->Span());
}

void IlluminationFix(const ZVImage& image, const ZVImage& blurred, ZVImage& fixed) {
    fixed.ResetLike(image);
    HWY_DYNAMIC_DISPATCH(SubtractLighting)(image.pixels, blurred.pixels, fixed.pixels, image.Bytes().size());
}

ZVRectInt MorphologyArea(const ZVImage& image, std::optional<ZVRect> rectangle) {
    int top = 0, left = 0, bottom = image.height - 1;
    if (rectangle) {
        top = std::max(0, Truncate(rectangle->y));
        left = std::max(0, Truncate(rectangle->x));
        // For a rectangle at x 5, y 10 and 20 high in an image 100 wide and 80 high, `bottom` is
        // 30 and the area is columns 6 to 98 and rows 11 to 28. The rectangle's width plays no
        // part.
        bottom = std::min(Truncate(rectangle->y + rectangle->height), image.height - 1);
    }
    // The rows from the one after the top to two above the bottom; the columns to the image's last but one.
    return {left + 1, top + 1, std::max(0, image.width - 2 - left), std::max(0, bottom - 2 - top)};
}

void DilateImage(const ZVImage& source, ZVImage& destination, std::optional<ZVRect> rectangle) {
    HWY_DYNAMIC_DISPATCH(Spread)(source, destination, MorphologyArea(source, rectangle), true);
}

void ErodeImage(const ZVImage& source, ZVImage& destination, std::optional<ZVRect> rectangle) {
    HWY_DYNAMIC_DISPATCH(Spread)(source, destination, MorphologyArea(source, rectangle), false);
}

}  // namespace ZVImageProcessing_SW_SIMD

}  // namespace NSZentrova
#endif
