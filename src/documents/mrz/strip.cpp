#include "documents/mrz/strip.h"

#include <allheaders.h>

#include "documents/detector/alignment.h"
#include "documents/mrz/illumination.h"
#include "documents/mrz/text_block.h"
#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

// The margins, in percent: the ends of a zone are far less certain than its top and bottom.
constexpr float kMarginAlong = 30;
constexpr float kMarginAcross = 7;
constexpr int kLongestStrip = 100;  // in heights; a zone has about 20

ZVQuad WithMargins(ZVQuad zone) {
    ZVExpandLine(zone[0], zone[1], kMarginAlong);
    ZVExpandLine(zone[3], zone[2], kMarginAlong);
    ZVExpandLine(zone[0], zone[3], kMarginAcross);
    ZVExpandLine(zone[1], zone[2], kMarginAcross);
    return zone;
}

using TextCrop = std::optional<TextBlock> (*)(Pix*, int);

// Faint characters need the higher threshold, and those that run together the lower one.
std::optional<TextBlock> WidestText(Pix* strip, TextCrop crop) {
    std::optional<TextBlock> widest;
    for (const int threshold : {175, 150})
        if (auto block = crop(strip, threshold); block && (!widest || block->area.width > widest->area.width))
            widest = std::move(block);
    return widest;
}

bool HasShapeOfZone(const TextBlock& block) {
    const int elongation = pixGetWidth(block.pix.get()) / pixGetHeight(block.pix.get());
    const std::size_t lines = splitPixByValleys(block.pix.get()).size();
    return elongation >= kShortestZone && elongation <= kLongestZone && lines >= 2 && lines <= 3;
}

// The text that hangs together at a fixed gap, unless it is not the shape of a zone or the text of the characters'
// size is much wider: glare, specks and lines printed far apart break the first into pieces.
std::optional<TextBlock> ZoneText(Pix* strip) {
    constexpr float kMuchWider = 1.25f;
    auto block = WidestText(strip, CropTextRegion);
    const bool blockFits = block && HasShapeOfZone(*block);
    auto sized = WidestText(strip, CropTextOfCharacterSize);
    if (!sized || !HasShapeOfZone(*sized)) return block;
    if (blockFits && sized->area.width <= kMuchWider * block->area.width) return block;
    return sized;
}

}  // namespace

ZVQuad LongSideFirst(const ZVQuad& zone) {
    const bool upright = Truncate(Length(zone[1] - zone[0])) < Truncate(Length(zone[3] - zone[0]));
    return upright ? ZVPointsRotateClockwise(zone, 1) : zone;
}

ZVImage Warp(const ZVImage& grey, const TransformationMatrix& toFrame, int width, int height) {
    ZVImage strip(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const ZVPoint source = toFrame(ToPoint({x, y}));
            strip.At(x, y) = ZVIsPointInsideImage(source, grey, 0) ? Round(Bilinear(grey, source)) : 0;
        }
    }
    return strip;
}

std::optional<ZoneStrip> normalizeQuadToRect(const ZVImage& grey, const ZVQuad& zone, int targetHeight) {
    const ZVQuad source = WithMargins(LongSideFirst(zone));
    const int along = Truncate(Length(source[1] - source[0]));
    const int across = Truncate(Length(source[3] - source[0]));
    if (across <= 0 || along / across > kLongestStrip) return std::nullopt;

    const int width = static_cast<int>(int64_t{along} * targetHeight / across);
    const auto toFrame = quadrilateralToQuadrilateral(ToRect({0, 0, width - 1, targetHeight - 1}).Corners(), source);
    const float upscale = static_cast<float>(targetHeight) / across;
    const PixPtr even = equalizeIllumination(Warp(grey, toFrame, width, targetHeight), upscale);
    auto text = even ? ZoneText(even.get()) : std::nullopt;
    if (!text) return std::nullopt;
    return ZoneStrip{std::move(text->pix), toFrame(ToRect(text->area).Corners())};
}

}  // namespace NSZentrova
