// The search for dots. It works on whole pixels, and only what passes for a dot there is graded.
#include "matrix/dots/dots_detector.h"

#include <algorithm>

namespace NSZentrova {

// The pixels of the dots' colour.
struct DotsDetector::Ink {
    struct Run {
        ZVPointInt middle;
        int length = 0;
    };

    const ZVImage& image;
    int threshold;
    bool dark;
    int maxDotSize;

    // A grey equal to the threshold counts as light, so each pixel is ink for exactly one of the
    // two colours.
    bool IsInk(uint8_t grey) const { return (grey < threshold) == dark; }
    int Longest(int expected) const { return std::min(2 * expected, maxDotSize); }

    // How many pixels of ink follow a pixel in a direction, up to `most`.
    int Extent(ZVPointInt from, ZVPointInt step, int most) const {
        // The starting pixel is not counted, and the image's edge ends the run like background
        // does.
        int count = 0;
        for (ZVPointInt p = from + step; count < most && image.Contains(p.x, p.y) && IsInk(image.At(p.x, p.y));
             p = p + step)
            ++count;
        return count;
    }

    // The run through a pixel, when it is within a factor of two of the expected length.
    std::optional<Run> RunThrough(ZVPointInt pixel, ZVPointInt step, int expected) const {
        const int longest = Longest(expected);
        const int before = Extent(pixel, step * -1, longest);
        const int after = Extent(pixel, step, longest - before);
        // The pixel itself adds 1 to at most `longest` others, so an overlong run along an axis
        // shows as longest + 1 and is refused. A diagonal step counts 1.41 pixels: 5 pixels make a
        // length of 7.
        const int length = Round((before + 1 + after) * Length(ToPoint(step)));
        if (length < expected / 2 || length > longest) return std::nullopt;
        // The shift rounds down for negative differences too, so a run has the same middle
        // wherever it was entered. In a run of six pixels, entry at the second gives 3 >> 1 = 1
        // and at the fifth -3 >> 1 = -2, both the third pixel.
        return Run{pixel + step * ((after - before) >> 1), length};
    }

    bool CheckDiagonals(ZVPointInt centre, int size) const {
        return RunThrough(centre, {1, -1}, size) || RunThrough(centre, {1, 1}, size);
    }
};

std::vector<ZVDot> DotsDetector::FindDots(ZVRectInt area, int threshold, bool dark) {
    constexpr int kRowStep = 2;
    std::vector<ZVDot> dots;
    area_ = ClipToImage(area, image_);
    if (area_.Empty()) return dots;
    mask_.Reset(area_.width, area_.height);
    // Marks left by an earlier search would hide dots from this one.
    std::ranges::fill(mask_.Bytes(), 0);

    const Ink ink{image_, threshold, dark, Truncate(config_.maxDotSize)};
    const int border = 2 * ink.maxDotSize;
    for (int y = area_.y; y < area_.y + area_.height; y += kRowStep)
        if (y >= border && y < image_.height - border) ScanRow(ink, y, dots);
    return dots;
}

void DotsDetector::ScanRow(const Ink& ink, int y, std::vector<ZVDot>& dots) {
    const int border = 2 * ink.maxDotSize;
    const int end = std::min(area_.x + area_.width, image_.width - border);
    const uint8_t* greys = image_.Row(y);
    const uint8_t* skips = mask_.Row(y - area_.y);
    // A run counts only when the scan has seen the background before it.
    std::optional<int> lastBackground;
    for (int x = std::max(area_.x, border); x < end; ++x) {
        // The pixels jumped over were not looked at, so a new background pixel is needed before a
        // run counts again. Marks that Examine sets during this row take effect at once.
        if (const int skip = skips[x - area_.x]) {
            x += skip;
            lastBackground.reset();
        } else if (!ink.IsInk(greys[x])) {
            // With background at 10 and 16 the length is 5 and the middle passed on is 16 - 5 + 2
            // = 13. A run still open at the end of the row is dropped.
            const int length = lastBackground ? x - *lastBackground - 1 : 0;
            if (length >= config_.minDotSize && length <= ink.maxDotSize)
                if (const auto dot = Examine(ink, {x - length + length / 2, y}, length)) dots.push_back(*dot);
            lastBackground = x;
        }
    }
}

std::optional<ZVDot> DotsDetector::Examine(const Ink& ink, ZVPointInt middle, int runLength) {
    constexpr int kLargeDot = 8;  // is measured in whole pixels
    const auto column = ink.RunThrough(middle, {0, 1}, runLength);
    const auto row = column ? ink.RunThrough(column->middle, {1, 0}, column->length) : std::nullopt;
    // The scan may touch an examined dot outside its mark, but the recentred middle then falls on
    // the mark. One good diagonal is enough, so a dot may touch a neighbour along the other.
    if (!row || MaskAt(row->middle) != 0 || !ink.CheckDiagonals(row->middle, row->length)) return std::nullopt;

    const ZVDot candidate{.centre = ToPoint(row->middle),
                          .dark = ink.dark,
                          .size = static_cast<float>(row->length),
                          .threshold = ink.threshold};
    // A failed measurement falls back to the candidate, whose quality of 0 leads to the rejection
    // below.
    const ZVDot dot = GetDotQuality(config_, image_, candidate, row->length < kLargeDot ? 0.5f : 1).value_or(candidate);
    if (dot.quality <= config_.minQuality) {
        Mask(candidate.centre, dot.size);
        return std::nullopt;
    }
    Mask(dot.centre, dot.size - 2);
    return dot;
}

int DotsDetector::MaskAt(ZVPointInt pixel) const {
    const ZVPointInt p = pixel - ZVPointInt{area_.x, area_.y};
    // Runs are followed beyond the searched area, where there is no mask; such pixels count as
    // unmarked.
    return mask_.Contains(p.x, p.y) ? mask_.At(p.x, p.y) : 0;
}

void DotsDetector::Mask(ZVPoint centre, float side) {
    const ZVPointInt corner = Round(centre - ZVPoint{side, side} / 2) - ZVPointInt{area_.x, area_.y};
    const int pixels = Truncate(side);
    ZVFillRectFast(mask_, static_cast<uint8_t>(pixels), {corner.x, corner.y, pixels, pixels});
}

}  // namespace NSZentrova
