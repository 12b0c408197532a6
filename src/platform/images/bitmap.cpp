#include "zentrova/bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace ZentrovaCore {
namespace {

constexpr int kLongestScannedSide = 3000;
constexpr int kOpaque = 255;

// ITU-R BT.601 luma in 1/256, over a white background.
std::uint8_t GreyOf(const std::uint8_t* bgra) {
    const int luma = (29 * bgra[0] + 150 * bgra[1] + 77 * bgra[2] + 128) >> 8;
    return static_cast<std::uint8_t>(std::min(kOpaque, luma + kOpaque - bgra[3]));
}

// Calls `write(x, y, pixel)` to fill each pixel of a new bitmap.
template <class Writer>
Bitmap Generate(Bitmap::Format format, int width, int height, Writer write) {
    const std::size_t bytesPerPixel = format == Bitmap::Format::kGrey ? 1 : 4;
    std::vector<std::uint8_t> pixels(bytesPerPixel * width * height);
    std::uint8_t* pixel = pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel) write(x, y, pixel);
    return {format, width, height, std::move(pixels)};
}

// Where an upright pixel is found among the stored ones: swap its coordinates, then count from the far edges.
struct Lookup {
    bool transpose;
    bool flipX;
    bool flipY;
};

// Indexed by Bitmap::Orientation.
constexpr std::array<Lookup, 8> kLookups{{
    {false, false, false},
    {false, true, true},
    {true, true, false},
    {true, false, true},
    {false, true, false},
    {false, false, true},
    {true, false, false},
    {true, true, true},
}};

}  // namespace

Bitmap::Bitmap(Format format, int width, int height, std::vector<std::uint8_t> pixels) : format_(format) {
    if (width <= 0 || height <= 0 || pixels.size() != bytesPerPixel() * width * height) return;
    pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
    width_ = width;
    height_ = height;
}

std::span<const std::uint8_t> Bitmap::pixels() const {
    if (isEmpty()) return {};
    return *pixels_;
}

Bitmap Bitmap::withOrientation(Orientation orientation) const {
    Bitmap copy = *this;
    copy.orientation_ = orientation;
    return copy;
}

Bitmap Bitmap::converted(Format format) const {
    if (format == format_) return *this;
    const auto toGrey = [this](int x, int y, std::uint8_t* pixel) { *pixel = GreyOf(pixelAt(x, y)); };
    const auto toBgra = [this](int x, int y, std::uint8_t* pixel) {
        std::fill_n(pixel, 3, *pixelAt(x, y));
        pixel[3] = kOpaque;
    };
    const Bitmap result =
        format == Format::kGrey ? Generate(format, width_, height_, toGrey) : Generate(format, width_, height_, toBgra);
    return result.withOrientation(orientation_);
}

Bitmap Bitmap::fixOrientation() const {
    if (orientation_ == Orientation::kUp) return *this;
    const Lookup lookup = kLookups.at(static_cast<std::size_t>(orientation_));
    const auto copy = [&](int x, int y, std::uint8_t* pixel) {
        if (lookup.transpose) std::swap(x, y);
        const auto* source = pixelAt(lookup.flipX ? width_ - 1 - x : x, lookup.flipY ? height_ - 1 - y : y);
        std::memcpy(pixel, source, bytesPerPixel());
    };
    return lookup.transpose ? Generate(format_, height_, width_, copy) : Generate(format_, width_, height_, copy);
}

Bitmap Bitmap::resizedForScanning() const {
    const int longerSide = std::max(width_, height_);
    if (longerSide <= kLongestScannedSide) return *this;

    const int divisor = longerSide / kLongestScannedSide + 1;
    const auto averageBlock = [&](int x, int y, std::uint8_t* pixel) {
        const int columns = std::min(divisor, width_ - x * divisor);
        const int rows = std::min(divisor, height_ - y * divisor);
        for (std::size_t channel = 0; channel < bytesPerPixel(); ++channel) {
            int sum = 0;
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    sum += pixelAt(x * divisor + column, y * divisor + row)[channel];
            pixel[channel] = static_cast<std::uint8_t>(sum / (rows * columns));
        }
    };
    const auto divided = [divisor](int side) { return (side + divisor - 1) / divisor; };
    return Generate(format_, divided(width_), divided(height_), averageBlock).withOrientation(orientation_);
}

}  // namespace ZentrovaCore
