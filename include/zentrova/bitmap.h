#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zentrova/export.h"
#include "zentrova/geometry.h"

namespace ZentrovaCore {

struct BitmapFile;

/// An immutable picture with packed rows. Copies share their pixels, so a Bitmap is cheap to pass between threads.
class ZENTROVA_API Bitmap {
public:
    enum class Format {
        kGrey,  ///< one byte per pixel
        kBgra,  ///< blue, green, red and alpha bytes, the colours premultiplied by alpha
    };

    /// How the stored pixels are turned to show the picture upright; kRight is a quarter turn clockwise. A mirrored
    /// picture is flipped left to right before it is turned.
    enum class Orientation { kUp, kDown, kLeft, kRight, kUpMirrored, kDownMirrored, kLeftMirrored, kRightMirrored };

    /// The empty image, which stands in where a list needs an entry and no picture could be made.
    Bitmap() = default;

    /// Takes over `pixels`. The image is empty unless they are exactly width x height pixels of the format.
    Bitmap(Format format, int width, int height, std::vector<std::uint8_t> pixels);

    /// Reads a PNG, JPEG, TIFF, BMP, GIF, WebP or PNM file. Grey files stay grey; transparency is laid on white. None
    /// for a file of more pixels than are ever decoded (iZentrova::kMostPixels).
    static std::optional<Bitmap> fromFile(const std::filesystem::path& path);

    /// Why a file gave no picture; or, with kCutShort, gave one of which only a part was in the file.
    enum class FileProblem {
        kNone,
        kMissing,
        kNotAFile,  ///< a folder
        kUnreadable,
        kEmpty,
        kUnknownFormat,
        kDamaged,   ///< a known format, but it cannot be decoded: cut short, corrupted or of a kind not read
        kCutShort,  ///< a JPEG stream that ends early, made whole as a camera's would be
        kTooLarge,  ///< more pixels than are ever decoded
    };

    /// What fromFile gives, with the reason where it gives none.
    static BitmapFile readFile(const std::filesystem::path& path);

    /// Writes the stored pixels as a PNG file and says whether that worked.
    [[nodiscard]] bool writePNG(const std::filesystem::path& path) const;

    [[nodiscard]] bool isEmpty() const { return !pixels_; }
    [[nodiscard]] Format format() const { return format_; }
    [[nodiscard]] Orientation orientation() const { return orientation_; }

    /// The dimensions of the stored pixels, whatever the orientation.
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Size size() const { return {static_cast<double>(width_), static_cast<double>(height_)}; }

    [[nodiscard]] std::size_t bytesPerPixel() const { return format_ == Format::kGrey ? 1 : 4; }
    [[nodiscard]] std::size_t bytesPerRow() const { return bytesPerPixel() * width_; }
    [[nodiscard]] std::span<const std::uint8_t> pixels() const;
    [[nodiscard]] const std::uint8_t* pixelAt(int x, int y) const {
        return pixels_->data() + bytesPerRow() * y + bytesPerPixel() * x;
    }

    /// The same pixels under another orientation.
    [[nodiscard]] Bitmap withOrientation(Orientation orientation) const;

    /// The picture in another format. Grey has no alpha, so transparent parts become white.
    [[nodiscard]] Bitmap converted(Format format) const;

    /// The picture with its pixels stored upright.
    [[nodiscard]] Bitmap fixOrientation() const;

    /// The picture divided by the smallest whole number that brings its longer side to 3000 pixels or less.
    [[nodiscard]] Bitmap resizedForScanning() const;

private:
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
    Format format_ = Format::kGrey;
    Orientation orientation_ = Orientation::kUp;
    int width_ = 0;
    int height_ = 0;
};

/// A file as Bitmap::readFile found it. The size is that of the picture, or the size that the file's header claims when
/// it could be read; otherwise 0 x 0.
struct ZENTROVA_API BitmapFile {
    std::optional<Bitmap> bitmap;
    Bitmap::FileProblem problem = Bitmap::FileProblem::kNone;
    int width = 0;
    int height = 0;

    /// Why the file is not decoded, or not whole, as words that follow its name ("is empty"); also for a picture with
    /// a side longer than iZentrova::kLongestSide. Empty when it is decoded whole.
    [[nodiscard]] std::string reason() const;
};

}  // namespace ZentrovaCore
