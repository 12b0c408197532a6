#pragma once

#include <cstdint>

namespace ZentrovaCore {

enum class ColorFormat {
    kGrey = 0,  ///< one byte per pixel
    kLuma = 1,  ///< the luma plane of a 4:2:0 camera frame
    kBgra = 2,  ///< four bytes per pixel
};

/// Packed rows of pixels for an asynchronous decode. The memory stays the caller's, who keeps it alive until the
/// callback has run.
class Image {
public:
    Image(const std::uint8_t* pixels, int width, int height, ColorFormat colorFormat = ColorFormat::kGrey)
        : pixels_(pixels), width_(width), height_(height), colorFormat_(colorFormat) {}

    [[nodiscard]] const std::uint8_t* pixels() const { return pixels_; }
    void setPixels(const std::uint8_t* pixels) { pixels_ = pixels; }

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] ColorFormat colorFormat() const { return colorFormat_; }

private:
    const std::uint8_t* pixels_;
    int width_;
    int height_;
    ColorFormat colorFormat_;
};

}  // namespace ZentrovaCore
