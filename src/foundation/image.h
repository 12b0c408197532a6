// The engine's image: rows back to back, either owned or borrowed from the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "foundation/point.h"

namespace NSZentrova {

enum class ZVColorFormat {
    kGrey = 0,
    kLuma = 1,  // the first plane of a 4:2:0 camera frame, read as grey
    kBGRA = 2,
};

constexpr int BytesPerPixel(ZVColorFormat format) { return format == ZVColorFormat::kBGRA ? 4 : 1; }

// Move-only; copy with Clone(). Change the size through Reset(), not through the fields.
class ZVImage {
public:
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int contentWidth = 0;  // the picture proper; the rest of a padded image repeats its last column and row
    int contentHeight = 0;
    ZVColorFormat colorFormat = ZVColorFormat::kGrey;

    ZVImage() = default;
    // Owns its pixels, which start undefined.
    ZVImage(int columns, int rows, ZVColorFormat format = ZVColorFormat::kGrey) { Reset(columns, rows, format); }
    ZVImage(ZVImage&& other) noexcept { *this = std::move(other); }
    ZVImage& operator=(ZVImage&& other) noexcept;

    static ZVImage Filled(int columns, int rows, uint8_t grey);
    // A view of the caller's memory, which must outlive it and is only to be read.
    static ZVImage Borrow(const uint8_t* memory, int columns, int rows, ZVColorFormat format = ZVColorFormat::kGrey);
    ZVImage Clone() const;

    // Gives the image a new size and undefined pixels of its own, reusing its storage when that is large enough.
    void Reset(int columns, int rows, ZVColorFormat format = ZVColorFormat::kGrey);
    // The same for a grey image with the size and content size of another.
    void ResetLike(const ZVImage& other);

    bool Empty() const { return width <= 0 || height <= 0; }
    std::size_t Stride() const { return static_cast<std::size_t>(width) * BytesPerPixel(colorFormat); }
    std::span<uint8_t> Bytes() { return {pixels, Stride() * height}; }
    std::span<const uint8_t> Bytes() const { return {pixels, Stride() * height}; }
    uint8_t* Row(int y) { return pixels + Stride() * y; }
    const uint8_t* Row(int y) const { return pixels + Stride() * y; }

    // Unchecked access to a one-byte image.
    uint8_t& At(int x, int y) { return pixels[static_cast<std::ptrdiff_t>(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<std::ptrdiff_t>(y) * width + x]; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

private:
    std::unique_ptr<uint8_t[]> storage_;
    std::size_t capacity_ = 0;
};

// True when p lies more than `margin` inside the image on every side. False for NaN.
inline bool ZVIsPointInsideImage(ZVPoint p, const ZVImage& image, int margin) {
    return p.x > margin && p.y > margin && p.x < image.width - margin && p.y < image.height - margin;
}

// The interpolated grey at p in a one-byte image that is not empty. Any p is safe: the border extends for ever.
inline float Bilinear(const ZVImage& image, ZVPoint p) {
    const auto clamp = [](float value, float last) { return value > 0 ? (value < last ? value : last) : 0.f; };
    const float x = clamp(p.x, image.width - 1);
    const float y = clamp(p.y, image.height - 1);
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    const uint8_t* top = image.pixels + static_cast<std::ptrdiff_t>(row) * image.width + column;
    const uint8_t* bottom = row + 1 < image.height ? top + image.width : top;
    const int right = column + 1 < image.width ? 1 : 0;
    const float upper = top[0] + (top[right] - top[0]) * (x - column);
    const float lower = bottom[0] + (bottom[right] - bottom[0]) * (x - column);
    return upper + (lower - upper) * (y - row);
}

// The part of `area` that lies in the image.
ZVRectInt ClipToImage(ZVRectInt area, const ZVImage& image);
// The pixels of a rectangle given in percent of the image, clipped to it.
ZVRectInt PercentOfImage(const ZVRect& percent, const ZVImage& image);

// Copies `area`, which lies in `source`, to the top left of `target`, converting between grey and BGRA. The area
// becomes the target's content, and the rest of a larger target repeats the content's last column and row.
void ZVExpandImage(const ZVImage& source, ZVRectInt area, ZVImage& target);
// Copies as much of `source` as fits, in the same way.
void ZVExpandImage(const ZVImage& source, ZVImage& target);
// A copy of the part of `area` that lies in the image, in the image's format.
ZVImage ZVGetCroppedImage(const ZVImage& image, ZVRectInt area);

// Sets the part of `area` that lies in a one-byte image.
void ZVFillRectFast(ZVImage& image, uint8_t grey, ZVRectInt area);

}  // namespace NSZentrova
