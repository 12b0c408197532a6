#include "documents/mrz/strip.h"

#include <allheaders.h>

#include <algorithm>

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
constexpr int kFaintInk = 175;
constexpr int kBoldInk = 150;

std::optional<TextBlock> WidestText(Pix* strip, TextCrop crop) {
    std::optional<TextBlock> widest;
    for (const int threshold : {kFaintInk, kBoldInk})
        if (auto block = crop(strip, threshold); block && (!widest || block->area.width > widest->area.width))
            widest = std::move(block);
    return widest;
}

PixPtr Levelled(const ZVImage& strip, float upscale, Levelling levelling) {
    switch (levelling) {
        case Levelling::kStripWide:
        case Levelling::kStripWideCloser: return equalizeIllumination(strip, upscale);
        case Levelling::kLocal: return equalizeIlluminationLocally(strip, upscale);
        case Levelling::kStripWideBold: return equalizeIlluminationBold(strip, upscale);
    }
    return nullptr;
}

bool HasShapeOfZone(const TextBlock& block) {
    const int elongation = pixGetWidth(block.pix.get()) / pixGetHeight(block.pix.get());
    const std::size_t lines = CountLines(block.pix.get());
    return elongation >= kShortestZone && elongation <= kLongestZone && lines >= 2 && lines <= 3;
}

// The text that hangs together at a fixed gap, unless it is not the shape of a zone or the text of the characters'
// size is much wider: glare, specks and lines printed far apart break the first into pieces.
// None once the deadline has passed.
std::optional<TextBlock> ZoneText(Pix* strip, Deadline deadline) {
    constexpr float kMuchWider = 1.25f;
    auto block = WidestText(strip, CropTextRegion);
    if (deadline.Passed()) return std::nullopt;
    const bool blockFits = block && HasShapeOfZone(*block);
    auto sized = WidestText(strip, CropTextOfCharacterSize);
    if (deadline.Passed()) return std::nullopt;
    if (!sized || !HasShapeOfZone(*sized)) return block;
    if (blockFits && sized->area.width <= kMuchWider * block->area.width) return block;
    return sized;
}

// A strip cut from `source` (clockwise, from a long side's start) in a one-byte frame and levelled, with the zone's
// text in it.
struct CutStrip {
    TransformationMatrix toFrame;  // from the strip to the frame
    int width = 0;
    TextBlock text;
    ZoneLineReach reach;
};

// None once the deadline has passed, as the warp and the levelling take most of the time.
std::optional<CutStrip> CutZone(const ZVImage& grey, const ZVQuad& source, int targetHeight, Levelling levelling,
                                Deadline deadline) {
    const int along = Truncate(Length(source[1] - source[0]));
    const int across = Truncate(Length(source[3] - source[0]));
    if (across <= 0 || along / across > kLongestStrip) return std::nullopt;

    const int width = static_cast<int>(int64_t{along} * targetHeight / across);
    const auto toFrame = quadrilateralToQuadrilateral(ToRect({0, 0, width - 1, targetHeight - 1}).Corners(), source);
    const float upscale = static_cast<float>(targetHeight) / across;
    const ZVImage warped = Warp(grey, toFrame, width, targetHeight, deadline);
    if (deadline.Passed()) return std::nullopt;  // the warp may have left rows black
    const PixPtr even = Levelled(warped, upscale, levelling);
    if (deadline.Passed()) return std::nullopt;
    if (even) RemoveRules(even.get(), kFaintInk);
    auto text = even ? ZoneText(even.get(), deadline) : std::nullopt;
    if (!text) return std::nullopt;
    const int lines = static_cast<int>(CountLines(text->pix.get()));
    const ZoneLineReach reach = ReachZoneLength(even.get(), text->ink, lines, kFaintInk);
    if (reach.text != text->ink) {
        if (TextBlock grown = TextWithBorder(even.get(), reach.text); HasShapeOfZone(grown)) text = std::move(grown);
    }
    return CutStrip{toFrame, width, std::move(*text), reach};
}

}  // namespace

ZVQuad LongSideFirst(const ZVQuad& zone) {
    const bool upright = Truncate(Length(zone[1] - zone[0])) < Truncate(Length(zone[3] - zone[0]));
    return upright ? ZVPointsRotateClockwise(zone, 1) : zone;
}

ZVImage Warp(const ZVImage& grey, const TransformationMatrix& toFrame, int width, int height, Deadline deadline) {
    ZVImage strip(width, height);
    for (int y = 0; y < height; ++y) {
        if (deadline.Passed()) {
            std::ranges::fill(strip.Bytes().subspan(strip.Stride() * y), 0);
            break;
        }
        for (int x = 0; x < width; ++x) {
            const ZVPoint source = toFrame(ToPoint({x, y}));
            strip.At(x, y) = ZVIsPointInsideImage(source, grey, 0) ? Round(Bilinear(grey, source)) : 0;
        }
    }
    return strip;
}

std::optional<ZoneStrip> normalizeQuadToRect(const ZVImage& grey, const ZVQuad& zone, int targetHeight,
                                             Levelling levelling, Deadline deadline) {
    ZVQuad source = WithMargins(LongSideFirst(zone));
    auto cut = CutZone(grey, source, targetHeight, levelling, deadline);
    if (!cut) return std::nullopt;
    if (const ZoneLineReach& reach = cut->reach; reach.lackingBefore > 0 || reach.lackingAfter > 0) {
        const float before = 100 * reach.lackingBefore / cut->width;
        const float after = 100 * reach.lackingAfter / cut->width;
        ZVExpandLineDual(source[0], source[1], before, after);
        ZVExpandLineDual(source[3], source[2], before, after);
        auto longer = CutZone(grey, source, targetHeight, levelling, deadline);
        // The shorter strip is not the one that a longer look would have given.
        if (deadline.Passed()) return std::nullopt;
        if (longer && longer->text.ink.width > cut->text.ink.width) cut = std::move(longer);
    }
    if (levelling == Levelling::kStripWideCloser) {
        PixPtr closer = WithCharactersCloser(cut->text.pix.get());
        if (!closer) return std::nullopt;
        cut->text.pix = std::move(closer);
    }
    return ZoneStrip{std::move(cut->text.pix), cut->toFrame(ToRect(cut->text.area).Corners())};
}

}  // namespace NSZentrova
