/*
 * Turns a Bitmap into a pixel buffer of the same format and row length, and a pixel buffer, whose
 * rows may end in padding, into a tightly packed Bitmap.
 */
#include "zentrova/sample_buffer.h"

namespace ZentrovaCore {

PixelBuffer PixelBuffer::fromBitmap(const Bitmap& bitmap) {
    return {.format = bitmap.format() == Bitmap::Format::kGrey ? PixelFormat::kGrey : PixelFormat::kBgra,
            .width = bitmap.width(),
            .height = bitmap.height(),
            .bytesPerRow = static_cast<int>(bitmap.bytesPerRow()),
            .plane = {std::make_shared<const Bitmap>(bitmap), bitmap.pixels().data()}};
}

Bitmap PixelBuffer::toBitmap() const {
    const bool bgra = format == PixelFormat::kBgra;
    const std::ptrdiff_t visibleBytes = std::ptrdiff_t{width} * (bgra ? 4 : 1);
    // Rows may be longer than their pixels but not shorter: 5 grey pixels in 8 bytes lose 3 bytes
    // of padding, while 3 BGRA pixels need 12, so 8 give an empty Bitmap.
    if (!plane || width <= 0 || height <= 0 || visibleBytes > bytesPerRow) return {};

    std::vector<std::uint8_t> pixels;
    pixels.reserve(visibleBytes * height);
    for (std::ptrdiff_t y = 0; y < height; ++y) {
        const std::uint8_t* row = plane.get() + y * bytesPerRow;
        pixels.insert(pixels.end(), row, row + visibleBytes);
    }
    return {bgra ? Bitmap::Format::kBgra : Bitmap::Format::kGrey, width, height, std::move(pixels)};
}

}  // namespace ZentrovaCore
