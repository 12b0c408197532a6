#include "engine/readers/matrix/patch.h"

#include <algorithm>
#include <array>
#include <utility>

#include "imaging/filters.h"
#include "imaging/kernels/kernels.h"

namespace NSZentrova {
namespace {

using GreyMap = std::array<uint8_t, 256>;

// Maps the greys of a region's ink and paper, as its darkest and lightest tenths show them, to 128 -+ 100.
std::optional<GreyMap> ContrastStretch(const ZVImage& image, const ZVQuad& corners) {
    constexpr int kSamples = 256;
    constexpr int kLeastContrast = 8;
    constexpr float kTargetContrast = 200;
    std::array<float, kSamples> greys{};
    for (int i = 0; i < kSamples; ++i) {
        // A lattice that does not fall into step with the modules.
        const float x = (i + 0.5f) / kSamples;
        const float y = (i * 99 % kSamples + 0.5f) / kSamples;
        greys[i] = Bilinear(image, Lerp(Lerp(corners[0], corners[1], x), Lerp(corners[3], corners[2], x), y));
    }
    const auto ranked = [&](int rank) {
        std::nth_element(greys.begin(), greys.begin() + rank, greys.end());
        return greys[rank];
    };
    const float dark = ranked(kSamples / 10);
    const float light = ranked(kSamples - kSamples / 10);
    if (light - dark < kLeastContrast) return std::nullopt;
    GreyMap map;
    for (int grey = 0; grey < 256; ++grey)
        map[grey] = std::clamp(Round(128 + (grey - (dark + light) / 2) * kTargetContrast / (light - dark)), 0, 255);
    return map;
}

// With room for a quiet zone, and for the corners of a symbol seen at a slant. Rows are whole vectors long.
ZVRectInt AreaAround(const ZVQuad& corners) {
    constexpr float kMarginShare = 0.2f;
    constexpr float kLeastMargin = 10;
    constexpr int kVector = 8;
    const ZVRect box = ZVPointsToRectangle(corners);
    const float margin = kLeastMargin + kMarginShare * std::sqrt(ZVPolygonArea(corners));
    return {Round(box.x - margin), Round(box.y - margin), (Round(box.width + 2 * margin) / kVector + 1) * kVector,
            Round(box.height + 2 * margin)};
}

// Beyond the picture's border lies paper, as light as the stretched paper of a dark symbol, so that a symbol cut at
// the border still has the quiet zone that the decoders need on that side; repeating the border all the way would
// draw its outermost modules out as bars to the patch's edge. The border may cut those modules short, so its pixels
// are repeated once before the paper. The picture is the first `content` columns and rows of the source; the rest
// pads it.
void CopyMapped(const ZVImage& source, ZVPointInt content, ZVRectInt area, const GreyMap& map, ZVImage& target) {
    constexpr uint8_t kPaper = 228;  // 128 + 100
    constexpr int kRepeated = 1;     // pixels
    target.Reset(area.width, area.height);
    // Paper before `first` and from `end`, the border repeated up to `inFirst` and from `inEnd`.
    const int first = std::clamp(-area.x - kRepeated, 0, area.width);
    const int inFirst = std::clamp(-area.x, first, area.width);
    const int inEnd = std::clamp(content.x - area.x, inFirst, area.width);
    const int end = std::clamp(content.x + kRepeated - area.x, inEnd, area.width);
    for (int y = 0; y < area.height; ++y) {
        uint8_t* out = target.Row(y);
        const int row = area.y + y;
        if (row < -kRepeated || row >= content.y + kRepeated) {
            std::fill(out, out + area.width, kPaper);
            continue;
        }
        const uint8_t* in = source.Row(std::clamp(row, 0, content.y - 1));
        std::fill(out, out + first, kPaper);
        std::fill(out + first, out + inFirst, map[in[0]]);
        for (int x = inFirst; x < inEnd; ++x) out[x] = map[in[area.x + x]];
        std::fill(out + inEnd, out + end, map[in[content.x - 1]]);
        std::fill(out + end, out + area.width, kPaper);
    }
}

const ZVImage& SourceFor(ZVImagesSet& images, const ZVRegion& region, const Treatment& treatment, int scale) {
    if (treatment.morphology) return images.Morphed(*treatment.morphology, scale, region, treatment.morphologySteps);
    return treatment.evenLighting ? images.Corrected(scale) : images.Grey(scale);
}

}  // namespace

bool Patch::Cut(ZVImagesSet& images, ZVPointInt pictureSize, const ZVRegion& region, const Treatment& treatment) {
    // Enlarging is for modules of a pixel or two, and a symbol of such modules fits this with its quiet zone. A
    // larger region is clutter around a symbol, or a picture with none: it would only spend the frame's time.
    constexpr int kMostEnlargedPixels = 1024 * 1024;
    const float pixelSize = std::ldexp(static_cast<float>(region.scale), -treatment.magnification);
    const int scale = std::max(1, Truncate(pixelSize));
    if (scale > kPyramidScales.back()) return false;
    const FrameView source = FrameView::OfLevel(SourceFor(images, region, treatment, scale), scale);
    const ZVQuad corners = (region.corners + -source.origin) * (1.f / scale);
    const ZVRectInt area = AreaAround(corners);
    if (pixelSize < 1 && area.width * static_cast<float>(area.height) > kMostEnlargedPixels * pixelSize * pixelSize)
        return false;

    // A morphed image is made again for each region it is asked for; the grey and corrected levels last the frame.
    // A pixel of a level that shows any of the picture belongs to it.
    const ZVPointInt content{std::min(source.image.width, (pictureSize.x + scale - 1) / scale),
                             std::min(source.image.height, (pictureSize.y + scale - 1) / scale)};
    if (!Stretch(source.image, content, corners, area, !treatment.morphology)) return false;
    origin_ = source.ToFrame(ToPoint({area.x, area.y}));
    pixelSize_ = scale;
    treated_ = false;
    if (treatment.sharpened) Sharpen();
    while (pixelSize_ > pixelSize) Enlarge();

    region_ = region;
    region_.corners = (region.corners + -origin_) * (1 / pixelSize_);
    return true;
}

bool Patch::Stretch(const ZVImage& source, ZVPointInt content, const ZVQuad& corners, ZVRectInt area,
                    bool keepsPixels) {
    const Stretched wanted{&source, corners, area, true};
    if (keepsPixels && stretched_.source == wanted.source && stretched_.corners == wanted.corners &&
        stretched_.area == wanted.area)
        return stretched_.contrasted;
    const auto stretch = ContrastStretch(source, corners);
    stretched_ = keepsPixels ? wanted : Stretched{};
    stretched_.contrasted = stretch.has_value();
    if (stretch) CopyMapped(source, content, area, *stretch, stretchedImage_);
    return stretch.has_value();
}

void Patch::Enlarge() {
    ZVImageProcessing_SW_SIMD::ScaleUp2x(View().image, scratch_);
    std::swap(image_, scratch_);
    treated_ = true;
    pixelSize_ /= 2;
    origin_ -= ZVPoint{pixelSize_, pixelSize_} / 2;
}

// An unsharp mask about half a module wide gives lone modules back the contrast that blur has taken.
void Patch::Sharpen() {
    constexpr float kSigma = 2;
    constexpr float kCutoff = 0.01f;
    constexpr int kGain = 2;
    scratch_.ResetLike(stretchedImage_);
    ZVImageProcessing_SW::ApplyGausToImage(stretchedImage_, scratch_, kSigma, kCutoff);
    image_.ResetLike(stretchedImage_);
    const std::span<const uint8_t> greys = std::as_const(stretchedImage_).Bytes();
    const std::span<const uint8_t> blurred = std::as_const(scratch_).Bytes();
    const std::span<uint8_t> sharpened = image_.Bytes();
    for (size_t i = 0; i < greys.size(); ++i)
        sharpened[i] = std::clamp(greys[i] + kGain * (greys[i] - blurred[i]), 0, 255);
    treated_ = true;
}

}  // namespace NSZentrova
