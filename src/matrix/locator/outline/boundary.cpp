#include "matrix/locator/outline/boundary.h"

#include <algorithm>
#include <array>
#include <optional>

#include "matrix/locator/ink.h"
#include "matrix/locator/outline/edge_alignment.h"

namespace NSZentrova::ZVCommon2D {
namespace {

// One sample per pixel of a short segment, and fewer on a long one.
int SamplesOn(ZVPoint a, ZVPoint b) {
    constexpr int kEveryPixelUpTo = 40;
    constexpr int kEverySecondPixelUpTo = 80;
    constexpr int kMostSamples = 160;
    int samples = Truncate(Length(b - a));
    if (samples > kEveryPixelUpTo) samples /= 2;
    if (samples > kEverySecondPixelUpTo) samples /= 2;
    return std::min(samples, kMostSamples);
}

// The segment lies in the image.
bool CrossesInk(const Ink& ink, ZVPoint a, ZVPoint b) {
    constexpr int kSamplesPerSpeck = 10;  // a tenth of a clear side may be ink
    const int samples = SamplesOn(a, b);
    const ZVPoint step = (b - a) / samples;
    for (int i = 0, inked = 0; i < samples; ++i)
        if (ink.AtPixel(NearestPixelInImage(a + step * i)) && ++inked * kSamplesPerSpeck > samples) return true;
    return false;
}

// Halfway between the first and the last ink on a segment.
std::optional<ZVPoint> MiddleOfInk(const Ink& ink, ZVPoint a, ZVPoint b) {
    const int samples = SamplesOn(a, b);
    std::optional<ZVPoint> first;
    ZVPoint last;
    for (int i = 0; i < samples; ++i) {
        const ZVPoint p = Lerp(a, b, 1.f * i / samples);
        if (!ink.AtPixel(Round(p))) continue;
        first = first.value_or(p);
        last = p;
    }
    if (!first) return std::nullopt;
    return ZVMiddlePoint(*first, last);
}

class GrowingBox {
public:
    GrowingBox(const ZVQuad& start, const Ink& ink, const ZVRegion& region, DecodingSpeed speed)
        : corners_(start),
          ink_(ink),
          limits_(ZVPointsToRectangle(Inflated(ZVGetRegionRectangle(region), speed < 2 ? 1.2f : 2.f))),
          step_(speed == 0 ? 3 : (speed == 1 ? 2 : 1)) {}

    // The box once a whole round moves none of its sides.
    std::optional<ZVQuad> Grow() {
        for (bool isFirstRound = true;; isFirstRound = false) {
            const ZVQuad before = corners_;
            for (const int side : {1, 2, 3, 0})
                if (!Push(side)) return std::nullopt;
            if (corners_ != before) continue;
            if (isFirstRound) return std::nullopt;
            return corners_;
        }
    }

private:
    // Moves a side outwards until it is clear of ink. False when it goes out of bounds.
    bool Push(int side) {
        ZVPoint& a = corners_[side];
        ZVPoint& b = corners_[(side + 1) % 4];
        // Where a push leaves a side, the side is clear and within bounds, and stays so while the corners that
        // place it and point it outwards stay where they are.
        const Placement placement{corners_[(side + 3) % 4], a, b};
        if (settled_[side] == placement) return true;
        const ZVPoint outward = Normalized(a - corners_[(side + 3) % 4]);
        // A side moves outwards in a straight line, so once it has left the region it stays out: the region needs
        // checking only now and then, and where the side stops.
        constexpr int kStepsBetweenRegionChecks = 10;
        const auto isInImage = [&](int shift) {
            return ZVIsPointInsideImage(a + outward * shift, ink_.image, step_) &&
                   ZVIsPointInsideImage(b + outward * shift, ink_.image, step_);
        };
        const auto isInRegion = [&](int shift) {
            return limits_.Contains(a + outward * shift) && limits_.Contains(b + outward * shift);
        };
        int distance = 0;
        const auto isClearAt = [&](int shift) { return !CrossesInk(ink_, a + outward * shift, b + outward * shift); };
        for (int steps = 1;; distance += step_, ++steps) {
            if (!isInImage(distance)) return false;
            if (steps % kStepsBetweenRegionChecks == 0 && !isInRegion(distance)) return false;
            if (isClearAt(distance)) break;
        }
        if (!isInRegion(distance)) return false;
        for (int back = 1; back < step_ && distance > 0 && isClearAt(distance - 1); ++back) --distance;
        a += outward * distance;
        b += outward * distance;
        settled_[side] = placement;
        return true;
    }

    using Placement = std::array<ZVPoint, 3>;  // the corner before a side, and the side's own two

    ZVQuad corners_;
    std::array<std::optional<Placement>, 4> settled_;
    const Ink& ink_;
    ZVRect limits_;
    int step_;
};

// Cuts ever deeper across a corner of the box until the cut meets ink.
std::optional<ZVPoint> ProbeCorner(const ZVQuad& box, int k, const Ink& ink) {
    const ZVPoint toNext = box[(k + 1) % 4] - box[k];
    const ZVPoint toPrevious = box[(k + 3) % 4] - box[k];
    for (int depth = 0; depth < Truncate(Length(toNext) / 2); ++depth)
        if (const auto p =
                MiddleOfInk(ink, box[k] + Normalized(toNext) * depth, box[k] + Normalized(toPrevious) * depth))
            return p;
    return std::nullopt;
}

ZVQuad ProbeCorners(const ZVQuad& box, const Ink& ink) {
    ZVQuad corners;
    for (int k = 0; k < 4; ++k) {
        const auto corner = ProbeCorner(box, k, ink);
        if (!corner) return box;
        corners[k] = *corner;
    }
    return corners;
}

ZVQuad StartBox(const ZVRegion& region, float searchPercent) {
    float shortestSide = Length(region.corners[0] - region.corners[3]);
    for (int k = 0; k < 3; ++k)
        shortestSide = std::min(shortestSide, Length(region.corners[k + 1] - region.corners[k]));
    const ZVPoint along = Direction(-region.angle) * (shortestSide * searchPercent / 100);
    const ZVPoint across = Perpendicular(along);
    return ZVQuad{-along - across, along - across, along + across, across - along} + region.Centre();
}

// An upright rectangle about the middle of a quadrilateral: 30% each way of the largest that fits, in whole blocks.
ZVRectInt ZVLargestBlockInQuad(const ZVQuad& quad) {
    constexpr int kBlock = 16;
    constexpr int kPercent = 30;
    constexpr int kGrowth = kBlock / 2;
    const ZVPoint center = quad.Centre();
    const ZVRect bounds = ZVPointsToRectangle(quad);
    const auto fits = [&](ZVPoint half) {
        const ZVQuad corners = ZVRect{center.x - half.x, center.y - half.y, 2 * half.x, 2 * half.y}.Corners();
        return std::all_of(corners.begin(), corners.end(),
                           [&](ZVPoint p) { return bounds.Contains(p) && ZVPointInQuad(p, quad); });
    };
    ZVPoint half;
    for (const ZVPoint growth : {ZVPoint{kGrowth, kGrowth}, ZVPoint{kGrowth, 0}, ZVPoint{0, kGrowth}})
        while (fits(half + growth)) half += growth;
    const auto inBlocks = [](float halfSize) {
        return std::max(1, (Truncate(2 * halfSize) * kPercent / 100 + kBlock - 1) / kBlock) * kBlock;
    };
    const int width = inBlocks(half.x);
    const int height = inBlocks(half.y);
    return {Truncate(center.x) - width / 2, Truncate(center.y) - height / 2, width, height};
}

}  // namespace

std::optional<Boundary2DResult> DetectBoundaries(const Config& config, const ZVImage& image, const ZVRegion& region,
                                                 float searchPercent, int threshold, Polarity polarity) {
    constexpr int kMargin = 4;
    const ZVQuad start = StartBox(region, searchPercent);
    if (!std::all_of(start.begin(), start.end(), [&](ZVPoint p) { return ZVIsPointInsideImage(p, image, kMargin); }))
        return std::nullopt;

    for (const bool inverted : {false, true}) {
        if (polarity == (inverted ? Polarity::kDarkOnLight : Polarity::kLightOnDark)) continue;
        const Ink ink{image, threshold, inverted};
        const auto box = GrowingBox(start, ink, region, config.decodingSpeed).Grow();
        if (!box) continue;
        if (const auto aligned = AlignBoundaryByProximity(*box, ink)) return Boundary2DResult{*aligned, inverted, true};
        return Boundary2DResult{ProbeCorners(*box, ink), inverted, false};
    }
    return std::nullopt;
}

int BlockThreshold(const ZVImage& image, const ZVQuad& region) {
    constexpr int kStride = 4;
    constexpr int kMidGrey = 128;
    const ZVRectInt block = ZVLargestBlockInQuad(region);
    if (ClipToImage(block, image) != block) return kMidGrey;
    uint8_t darkest = 255;
    uint8_t lightest = 0;
    for (int y = block.y; y < block.y + block.height; y += kStride) {
        for (int x = block.x; x < block.x + block.width; x += kStride) {
            darkest = std::min(darkest, image.At(x, y));
            lightest = std::max(lightest, image.At(x, y));
        }
    }
    return (darkest + lightest) / 2;
}

}  // namespace NSZentrova::ZVCommon2D
