/*
 * Measures, crops, blends, scales and straightens grey images, and judges character boxes and
 * brackets by plain arithmetic. Functions that take a Pix check it first; when they refuse it they
 * write a message to stderr and return something the caller must test for: a null PixPtr, an empty
 * vector or image, false or -1. The histogram and the dark share both go through the crop by
 * share, so they describe the middle of an image and not its margins. Image results are new, and
 * only RotateImage180 changes the pixels it is given. No state is kept between calls.
 */
#include "documents/mrz/pix_tools.h"

#include <allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numeric>

namespace NSZentrova {
namespace {

constexpr char kNotGrey[] = "Image is not valid or not 8-bit grayscale.";

// The length is passed as the precision because a string_view need not end in a null. Callers join
// this with their return value by a comma, so that a guard logs and leaves in one statement.
void Complain(std::string_view text) { std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data()); }

// The byte macros assume one byte per pixel, so this has to hold before Grey or ForEachPixel
// touches an image.
bool IsGrey(Pix* pix) { return pix && pixGetDepth(pix) == 8; }

// Hands the visitor the start of the row and not the grey, so that it can write in place with
// SET_DATA_BYTE.
template <typename Visit>
void ForEachPixel(Pix* pix, Visit visit) {
    for (int y = 0; y < pixGetHeight(pix); ++y) {
        l_uint32* row = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < pixGetWidth(pix); ++x) visit(row, x, y);
    }
}

int Grey(Pix* pix, int x, int y) { return GET_DATA_BYTE(pixGetData(pix) + y * pixGetWpl(pix), x); }

// Clockwise from the top left. The right and bottom corners lie one past the last pixel, so boxes
// that touch share an edge.
std::array<ZVPoint, 4> CornersOf(const ZVRectInt& box) {
    const ZVPoint origin = ToPoint({box.x, box.y});
    const auto w = static_cast<float>(box.width);
    const auto h = static_cast<float>(box.height);
    return {origin, origin + ZVPoint{w, 0}, origin + ZVPoint{w, h}, origin + ZVPoint{0, h}};
}

}  // namespace

std::vector<float> smoothHistogram(std::span<const float> bins, int reach) {
    // A negative reach has no window; NaN in every bin keeps the size that callers index by.
    if (reach < 0) return std::vector<float>(bins.size(), std::numeric_limits<float>::quiet_NaN());
    std::vector<float> smoothed(bins.size());
    for (int i = 0; i < std::ssize(bins); ++i) {
        const int first = std::max(i - reach, 0);
        const int last = std::min<int>(i + reach, std::ssize(bins) - 1);
        // At the ends the window is cut short and divided by what is left of it: with a reach of
        // 3, bin 0 is the mean of bins 0 to 3, a sum over 4, so the ends are not pulled towards
        // zero.
        smoothed[i] = std::accumulate(bins.begin() + first, bins.begin() + last + 1, 0.f) / (last - first + 1);
    }
    return smoothed;
}

// Gives the first of equally large bins. A result of 0 may be bin 0 itself, a range without bins
// or one whose bins are all empty; -1 means that there is no histogram at all.
int findDominantColorInRange(std::span<const float> bins, int lo, int hi) {
    if (bins.empty()) return -1;
    lo = std::max(lo, 0);
    hi = std::min<int>(hi, std::ssize(bins) - 1);
    if (hi < lo) return 0;
    const auto largest = std::max_element(bins.begin() + lo, bins.begin() + hi + 1);
    return *largest > 0 ? static_cast<int>(largest - bins.begin()) : 0;
}

PixPtr pixCropByScale(Pix* pix, float widthShare, float heightShare) {
    if (!IsGrey(pix)) return Complain(kNotGrey), nullptr;
    // Written as a negation so that a NaN share is refused too.
    if (!(widthShare > 0 && widthShare <= 1 && heightShare > 0 && heightShare <= 1))
        return Complain("Width and height scales must be between 0 and 1."), nullptr;
    const int width = Truncate(pixGetWidth(pix) * widthShare);
    const int height = Truncate(pixGetHeight(pix) * heightShare);
    if (width <= 0 || height <= 0) return Complain("Failed to crop the image."), nullptr;
    // Half of what is cut off goes to either side, rounded down: 101 columns at a share of 0.5
    // keep 50, from column 25 to 74.
    PixPtr part = CropPix(pix, {(pixGetWidth(pix) - width) / 2, (pixGetHeight(pix) - height) / 2, width, height});
    if (!part) Complain("Failed to crop the image.");
    return part;
}

std::vector<float> getCroppedHistogram(Pix* pix, float widthShare, float heightShare) {
    if (!IsGrey(pix)) return Complain("The image is not grayscale."), std::vector<float>{};
    const PixPtr centre = pixCropByScale(pix, widthShare, heightShare);
    Numa* histogram = centre ? pixGetGrayHistogram(centre.get(), 1) : nullptr;
    if (!histogram) return Complain("Failed to get histogram."), std::vector<float>{};
    // The array still belongs to the Numa, so it has to be copied before numaDestroy.
    const float* bins = numaGetFArray(histogram, L_NOCOPY);
    std::vector<float> copied(bins, bins + numaGetCount(histogram));
    numaDestroy(&histogram);
    return copied;
}

// The share of the middle that is strictly darker than the threshold, from 0 to 1. The -1 for
// failure lies below any real share, so a loop that runs while the share is too large ends on it.
float calculateBlackPixelRatio(Pix* pix, int threshold) {
    if (!IsGrey(pix)) return Complain(kNotGrey), -1;
    const PixPtr centre = pixCropByScale(pix, 0.8f, 0.95f);
    if (!centre) return -1;
    const PixPtr ink(pixThresholdToBinary(centre.get(), threshold));
    if (!ink) return Complain("Failed to binarize the image."), -1;
    l_int32 count = 0;
    pixCountPixels(ink.get(), &count, nullptr);
    return static_cast<float>(count) / (pixGetWidth(centre.get()) * pixGetHeight(centre.get()));
}

PixPtr pixSetPixelsAboveValue(Pix* pix, int value) {
    if (!IsGrey(pix)) return Complain(kNotGrey), nullptr;
    PixPtr copy(pixCopy(nullptr, pix));
    if (!copy) return Complain("Failed to create a copy of the image."), nullptr;
    // The value itself stays: with 192, grey 192 is kept and 193 becomes 255.
    ForEachPixel(copy.get(), [value](l_uint32* row, int x, int) {
        if (static_cast<int>(GET_DATA_BYTE(row, x)) > value) SET_DATA_BYTE(row, x, 255);
    });
    return copy;
}

PixPtr pixOverlayBlend(Pix* base, Pix* overlay, int x, int y) {
    if (!IsGrey(base) || !IsGrey(overlay)) return Complain(kNotGrey), nullptr;
    if (x < 0 || y < 0 || x + pixGetWidth(overlay) > pixGetWidth(base) ||
        y + pixGetHeight(overlay) > pixGetHeight(base))
        return Complain("Overlay image does not fit within the base image at the specified location."), nullptr;
    PixPtr blended(pixCopy(nullptr, base));
    if (!blended) return Complain("Failed to create a copy of the image."), nullptr;
    ForEachPixel(overlay, [&](l_uint32* row, int ox, int oy) {
        const int f = Grey(base, x + ox, y + oy);
        const int g = static_cast<int>(GET_DATA_BYTE(row, ox));
        // A dark base multiplies and a light one screens, so the base's contrast grows: over a
        // base of 64 an overlay of 128 gives 64, and over a base of 192 it gives 193. An overlay
        // of 255 doubles a dark base, which stays below 255 because the base is at most 127 there.
        const int value = f < 128 ? 2 * f * g / 255 : 255 - 2 * (255 - f) * (255 - g) / 255;
        SET_DATA_BYTE(pixGetData(blended.get()) + (y + oy) * pixGetWpl(blended.get()), x + ox, value);
    });
    return blended;
}

PixPtr pixEqualizeUsingBlur(Pix* pix, Pix* blurred) {
    if (!pix || !blurred) return Complain("Input Pix is null."), nullptr;
    if (!IsGrey(pix) || !IsGrey(blurred) || pixGetWidth(pix) != pixGetWidth(blurred) ||
        pixGetHeight(pix) != pixGetHeight(blurred))
        return Complain(kNotGrey), nullptr;
    PixPtr equalized(pixCopy(nullptr, pix));
    if (!equalized) return Complain("Failed to create a copy of the image."), nullptr;
    ForEachPixel(equalized.get(), [&](l_uint32* row, int x, int y) {
        // The mean of both greys, rounded down: 200 and 101 give 150. The sum is an int, so it
        // cannot wrap at 255.
        SET_DATA_BYTE(row, x, (GET_DATA_BYTE(row, x) + Grey(blurred, x, y)) >> 1);
    });
    return equalized;
}

PixPtr resizePixToHeight(Pix* pix, int height) {
    if (!pix) return Complain("Input Pix is null."), nullptr;
    // Multiplied in 64 bits before dividing, so a large image does not overflow. The width is
    // rounded down, 101 by 30 at height 20 becoming 67 wide, and an image so narrow that it would
    // reach 0 is refused below.
    const int width = static_cast<int>(static_cast<int64_t>(pixGetWidth(pix)) * height / pixGetHeight(pix));
    PixPtr resized(width > 0 && height > 0 ? pixScaleToSize(pix, width, height) : nullptr);
    if (!resized) Complain("Failed to resize Pix.");
    return resized;
}

PixPtr ExpandGrayscalePIX(Pix* pix, int dx, int dy, int grey) {
    if (!IsGrey(pix)) return Complain("Image is not 8 bpp grayscale"), nullptr;
    if (dx < 0 || dy < 0) return Complain("Failed to create a copy of the image."), nullptr;
    // The border goes on both sides, so the result is wider by twice `dx` and higher by twice
    // `dy`, and every old pixel moves by `dx` and `dy`.
    return PixPtr(pixAddBorderGeneral(pix, dx, dx, dy, dy, std::clamp(grey, 0, 255)));
}

PixPtr straightenRotatedRectangle(Pix* pix, const ZVQuad* quad) {
    if (!pix || !quad) return Complain("Invalid input: srcPix or coords is NULL"), nullptr;
    // The side from the first corner to the second sets the angle, so the order of the corners
    // decides which side ends up level.
    const float angle = AngleOf((*quad)[1] - (*quad)[0]);
    // Turning the picture back by the side's angle levels the side.
    const PixPtr level(pixRotate(pix, -angle, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    if (!level) return Complain("Failed to create a copy of the image."), nullptr;
    // The picture turns about its middle and keeps its size, so the corners must be turned about
    // the same point by the same angle to stay on their content.
    const ZVPoint centre{pixGetWidth(pix) / 2.f, pixGetHeight(pix) / 2.f};
    const ZVPoint back = Direction(-angle);
    ZVQuad turned;
    for (std::size_t i = 0; i < 4; ++i) {
        const ZVPoint offset = (*quad)[i] - centre;
        turned[i] = centre + back * offset.x + Perpendicular(back) * offset.y;
    }
    float left = turned[0].x, right = left, top = turned[0].y, bottom = top;
    for (const ZVPoint corner : turned) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // A corner may have turned out of the picture, so the box round all four is cut to what
    // exists; nothing left means null.
    const int x = std::max(0, Truncate(left));
    const int y = std::max(0, Truncate(top));
    const int width = std::min(pixGetWidth(level.get()), Truncate(std::ceil(right))) - x;
    const int height = std::min(pixGetHeight(level.get()), Truncate(std::ceil(bottom))) - y;
    if (width <= 0 || height <= 0) return Complain("Failed to crop the image."), nullptr;
    return CropPix(level.get(), {x, y, width, height});
}

// Writes the pixels with no header, so whoever reads the file must know the width and height. A
// file already at the path is replaced.
bool writeRawBytes(Pix* pix, const std::string& path) {
    if (!IsGrey(pix)) return Complain("Image is not 8 bpp grayscale"), false;
    std::ofstream file(path, std::ios::binary);
    if (!file) return Complain("Could not open output file for writing"), false;
    const ZVImage bytes = ZVImageFromPIX(pix);
    file.write(reinterpret_cast<const char*>(bytes.pixels), static_cast<std::streamsize>(bytes.Bytes().size()));
    if (!file) return Complain("Could not open output file for writing"), false;
    std::fprintf(stderr, "Raw image data successfully written to %s\n", path.c_str());
    return true;
}

ZVImage ZVImageFromPIXVector(std::span<Pix* const> pixes) {
    int width = 0;
    // Each image adds its height and one separating row, and the -1 takes back the row after the
    // last: heights 20 and 30 give 51, with the second image starting at row 21. Separators and
    // the space right of narrower images stay 0.
    int height = -1;
    for (Pix* pix : pixes) {
        if (!IsGrey(pix)) return Complain(kNotGrey), ZVImage{};
        width = std::max(width, pixGetWidth(pix));
        height += pixGetHeight(pix) + 1;
    }
    if (pixes.empty()) return {};
    ZVImage stacked = ZVImage::Filled(width, height, 0);
    int top = 0;
    for (Pix* pix : pixes) {
        const ZVImage part = ZVImageFromPIX(pix);
        for (int y = 0; y < part.height; ++y)
            std::copy_n(part.pixels + y * part.Stride(), part.width, stacked.pixels + (top + y) * stacked.Stride());
        top += part.height + 1;
    }
    return stacked;
}

void RotateImage180(uint8_t* pixels, int width, int height, int channels, int stride) {
    if (!pixels || width <= 0 || height <= 0 || channels <= 0) return;
    const auto pixel = [&](int x, int y) { return pixels + std::ptrdiff_t{y} * stride + std::ptrdiff_t{x} * channels; };
    // Swaps each pixel with its mirror counted from the end and stops at the middle, since going
    // on would undo the swaps. In a 3 by 1 image only pixels 0 and 2 change places. Whole pixels
    // are swapped, so the channels keep their order.
    for (int i = 0, last = width * height - 1; i < last - i; ++i)
        std::swap_ranges(pixel(i % width, i / width), pixel(i % width, i / width) + channels,
                         pixel((last - i) % width, (last - i) / width));
}

// Measured between the nearest corners, not edges: two 10 by 10 boxes at (0, 0) and (13, 4) are 5
// apart, although only 3 columns lie between them.
float GapBetweenTwoBoxes(const ZVRectInt& a, const ZVRectInt& b) {
    float gap = std::numeric_limits<float>::max();
    for (const ZVPoint corner : CornersOf(a))
        for (const ZVPoint other : CornersOf(b)) gap = std::min(gap, Length(other - corner));
    return gap;
}

float GapBetweenBoxes(std::span<const ZVRectInt> boxes, int self, int side) {
    float gap = std::numeric_limits<float>::max();
    if (self < 0 || self >= std::ssize(boxes) || (side != 1 && side != -1)) return gap;
    // Side 1 takes the boxes before `self` in the span and -1 those after it, so the order of the
    // span decides, not the positions. With none on that side the gap stays at the largest float.
    const auto others = side == 1 ? boxes.first(self) : boxes.subspan(self + 1);
    for (const ZVRectInt& other : others) gap = std::min(gap, GapBetweenTwoBoxes(boxes[self], other));
    return gap;
}

// Looks only along x, so boxes on other rows count as well. A box ending at 18 with a gap of 3 has
// a neighbour in any box that starts from 15 to 21.
bool isBoxIsolated(const ZVRectInt& box, std::span<const ZVRectInt> boxes, int self, int gap) {
    for (int i = 0; i < std::ssize(boxes); ++i) {
        if (i == self) continue;
        const ZVRectInt& other = boxes[i];
        if (std::abs(other.x - (box.x + box.width)) <= gap || std::abs(other.x + other.width - box.x) <= gap)
            return false;
    }
    return true;
}

bool IsBoxSizeGood(const ZVRectInt& box, float meanWidth, float meanHeight, float meanArea) {
    constexpr int kSmallestSide = 4;
    constexpr float kLargestSide = 1.5f;
    constexpr float kSmallestArea = 0.5f;
    constexpr float kLargestArea = 2.5f;
    // Relative to the mean, like the sides: with means of 20, 30 and 600, a box of 30 by 45 has
    // 2.25 and passes, while one of 9 by 30 has 0.45 and fails.
    const float area = static_cast<float>(box.width) * box.height / meanArea;
    return box.width >= kSmallestSide && box.height >= kSmallestSide && box.width / meanWidth <= kLargestSide &&
           box.height / meanHeight <= kLargestSide && area >= kSmallestArea && area <= kLargestArea;
}

// Gives 1 when '<' prevails and -1 when '>' does. The winner needs at least two, so a single
// misread bracket settles nothing, and a tie gives 0.
int ZVBracketsDirection(std::string_view text) {
    const auto right = std::ranges::count(text, '>');
    const auto left = std::ranges::count(text, '<');
    if (right > 1 && right > left) return -1;
    if (left > 1 && left > right) return 1;
    return 0;
}

}  // namespace NSZentrova
