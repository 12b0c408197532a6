// Camera frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "zentrova/bitmap.h"
#include "zentrova/export.h"

namespace ZentrovaCore {

/// Four-character codes, first character in the highest byte.
enum class PixelFormat : std::uint32_t {
    kGrey = 0x4C303038,                ///< 'L008'
    kBiPlanarFullRange = 0x34323066,   ///< '420f'
    kBiPlanarVideoRange = 0x34323076,  ///< '420v'
    kBgra = 0x42475241,                ///< 'BGRA'
};

/// The first plane of a frame: the luma of a bi-planar format, or all of a packed one. Copies share the memory, and
/// the deleter of `plane` tells a camera driver when it may use that memory again.
struct ZENTROVA_API PixelBuffer {
    PixelFormat format = PixelFormat::kGrey;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::shared_ptr<const std::uint8_t> plane;

    /// A frame that shares the pixels of `bitmap`.
    static PixelBuffer fromBitmap(const Bitmap& bitmap);

    /// A copy of the visible pixels; grey unless the frame is BGRA.
    [[nodiscard]] Bitmap toBitmap() const;

    [[nodiscard]] Size size() const { return {static_cast<double>(width), static_cast<double>(height)}; }
};

/// What a camera delivers for one frame.
struct SampleBuffer {
    std::optional<PixelBuffer> imageBuffer;
};

}  // namespace ZentrovaCore
