// Bitmaps from and to files. Leptonica reads and writes them, but PNG and JPEG are decoded here, since libpng and
// libjpeg would print their warnings on the caller's standard error, which an embedded library must leave alone.
// clang-format off
#include <cstdio>  // before jpeglib.h, which needs size_t and FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <leptonica/allheaders.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>

#include "platform/images/leptonica_messages.h"
#include "zentrova/bitmap.h"
#include "zentrova/zentrova.h"

namespace ZentrovaCore {
namespace {

constexpr int kGreyDepth = 8;
constexpr int kColorDepth = 32;
constexpr int kSamplesWithAlpha = 4;
constexpr int kOpaque = 255;
constexpr l_uint32 kWhite = 0xFFFFFF00;
// A compressed file of a hundred bytes can claim a thousand times more pixels than are ever decoded, and a cut short
// one is still made whole, so a larger size is refused before anything is made.
constexpr auto kMostPixels = static_cast<std::uint64_t>(ZentrovaCore::iZentrova::kMostPixels);

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

using Bytes = std::span<const std::uint8_t>;

bool IsTooLarge(std::uint64_t width, std::uint64_t height) { return width * height > kMostPixels; }

bool StartsWith(Bytes bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Deflate makes at most 258 bytes from two bits.
constexpr std::uint64_t kMostInflatedPerByte = 1032;

// Whether the file is long enough to hold the rows that its header claims. libpng finds that there is too little data
// only once it has made the whole picture, which a header of a few bytes could make gigabytes.
bool CanHoldItsRows(Bytes png, const png_image& image) {
    constexpr std::size_t kBitDepth = 24;  // signature, chunk length and type, width, height
    constexpr std::size_t kColourType = 25;
    constexpr std::array<std::uint64_t, 7> kChannels{1, 0, 3, 1, 2, 0, 4};  // by colour type
    const std::uint64_t bitsPerPixel = png[kBitDepth] * kChannels.at(std::min<std::size_t>(png[kColourType], 6));
    const std::uint64_t rowBytes = 1 + (image.width * bitsPerPixel + 7) / 8;  // with the filter byte
    return rowBytes * image.height <= kMostInflatedPerByte * png.size();
}

// A PNM file is not compressed, and each sample takes at least a bit. Leptonica makes the whole picture before it
// finds that the file is too short.
bool CanHoldItsSamples(Bytes pnm, std::uint64_t width, std::uint64_t height, std::uint64_t samplesPerPixel) {
    return (width * samplesPerPixel + 7) / 8 * height <= pnm.size();
}

// libpng's simplified reader keeps its warnings to itself. Alpha is laid over white.
using Problem = Bitmap::FileProblem;

// The picture of a file, or why there is none.
struct Decoded {
    PixPtr pix;
    Problem problem = Problem::kNone;
    int width = 0;  // as the header gives them, where it could be read
    int height = 0;
};

Decoded Refused(Problem problem, std::uint64_t width = 0, std::uint64_t height = 0) {
    const auto side = [](std::uint64_t length) { return static_cast<int>(std::min<std::uint64_t>(length, INT32_MAX)); };
    return {nullptr, problem, side(width), side(height)};
}

Decoded DecodePng(Bytes bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return Refused(Problem::kDamaged);
    if (IsTooLarge(image.width, image.height) || !CanHoldItsRows(bytes, image)) {
        png_image_free(&image);
        return Refused(IsTooLarge(image.width, image.height) ? Problem::kTooLarge : Problem::kDamaged, image.width,
                       image.height);
    }
    const bool grey = (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    PixPtr pix(
        pixCreate(static_cast<int>(image.width), static_cast<int>(image.height), grey ? kGreyDepth : kColorDepth));
    if (!pix) {
        png_image_free(&image);
        return Refused(Problem::kDamaged, image.width, image.height);
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const png_color white{kOpaque, kOpaque, kOpaque};
    if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr))
        return Refused(Problem::kDamaged, image.width, image.height);
    const std::size_t channels = grey ? 1 : 3;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        l_uint32* row = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
        const std::uint8_t* in = pixels.data() + std::size_t{y} * image.width * channels;
        for (std::uint32_t x = 0; x < image.width; ++x, in += channels) {
            if (grey)
                SET_DATA_BYTE(row, x, in[0]);
            else
                composeRGBPixel(in[0], in[1], in[2], row + x);
        }
    }
    return {std::move(pix)};
}

struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf failed{};
    bool endedEarly = false;
};

[[noreturn]] void LeaveJpeg(j_common_ptr codec) { std::longjmp(reinterpret_cast<JpegErrors*>(codec->err)->failed, 1); }
void DropJpegMessage(j_common_ptr /*codec*/) {}

// A warning is the only sign that the stream ended and the rest of the picture was made up.
void NoteJpegWarning(j_common_ptr codec, int level) {
    constexpr int kWarning = -1;
    if (level == kWarning && codec->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(codec->err)->endedEarly = true;
}

void CopyJpegRow(const std::uint8_t* in, int width, bool grey, l_uint32* row) {
    for (int x = 0; x < width; ++x) {
        if (grey)
            SET_DATA_BYTE(row, x, in[x]);
        else
            composeRGBPixel(in[3 * x], in[3 * x + 1], in[3 * x + 2], row + x);
    }
}

// Huffman coding spends at least one bit on each block of a component (its first DC difference), however flat the
// picture. A stream too short for that is cut short so far that nearly the whole picture would be made up, at a cost
// set by the size it claims. Arithmetic coding can spend less, so it is not bounded here.
bool IsTooShortForItsBlocks(const jpeg_decompress_struct& codec, std::size_t bytes) {
    if (codec.arith_code) return false;
    std::uint64_t fewestBlocks = UINT64_MAX;
    for (int c = 0; c < codec.num_components; ++c) {
        const jpeg_component_info& component = codec.comp_info[c];
        fewestBlocks = std::min(fewestBlocks, std::uint64_t{component.width_in_blocks} * component.height_in_blocks);
    }
    constexpr std::uint64_t kBitsPerByte = 8;
    return std::uint64_t{bytes} * kBitsPerByte < fewestBlocks;
}

// A stream that ends early, or has stray bytes between its parts, gives what it holds, as a camera's would; one that
// ends early says so. None for the colour spaces that only Leptonica converts (CMYK).
std::optional<Decoded> DecodeJpeg(Bytes bytes) {
    jpeg_decompress_struct codec{};
    JpegErrors errors;
    codec.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveJpeg;
    errors.manager.output_message = DropJpegMessage;
    errors.manager.emit_message = NoteJpegWarning;
    Pix* volatile pix = nullptr;  // an error leaves by a long jump, past every destructor
    volatile Problem refusal = Problem::kDamaged;
    std::vector<std::uint8_t> line;
    if (setjmp(errors.failed) != 0) {
        Decoded refused = Refused(refusal, codec.image_width, codec.image_height);
        jpeg_destroy_decompress(&codec);
        Pix* partial = pix;
        pixDestroy(&partial);
        return refused;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, bytes.data(), bytes.size());
    jpeg_read_header(&codec, TRUE);
    if (IsTooLarge(codec.image_width, codec.image_height)) refusal = Problem::kTooLarge;
    if (IsTooLarge(codec.image_width, codec.image_height) || IsTooShortForItsBlocks(codec, bytes.size()))
        std::longjmp(errors.failed, 1);
    const bool grey = codec.num_components == 1;
    if (!grey && codec.jpeg_color_space != JCS_YCbCr && codec.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&codec);
        return std::nullopt;
    }
    codec.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&codec);
    const int width = static_cast<int>(codec.output_width);
    pix = pixCreate(width, static_cast<int>(codec.output_height), grey ? kGreyDepth : kColorDepth);
    if (!pix) std::longjmp(errors.failed, 1);
    line.resize(std::size_t{codec.output_width} * codec.output_components);
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW rows[] = {line.data()};
        l_uint32* row = pixGetData(pix) + codec.output_scanline * pixGetWpl(pix);
        jpeg_read_scanlines(&codec, rows, 1);
        CopyJpegRow(line.data(), width, grey, row);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return Decoded{PixPtr(pix), errors.endedEarly ? Problem::kCutShort : Problem::kNone};
}

// For the formats that Leptonica reads. A header it cannot read is not that of a picture.
Decoded DecodeWithLeptonica(Bytes bytes) {
    l_int32 format = IFF_UNKNOWN;
    l_int32 width = 0;
    l_int32 height = 0;
    l_int32 samplesPerPixel = 0;
    NSZentrova::platform::QuietLeptonica();
    if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &width, &height, nullptr, &samplesPerPixel, nullptr) != 0)
        return Refused(Problem::kUnknownFormat);
    if (IsTooLarge(width, height)) return Refused(Problem::kTooLarge, width, height);
    if (format == IFF_PNM && !CanHoldItsSamples(bytes, width, height, samplesPerPixel))
        return Refused(Problem::kDamaged, width, height);
    PixPtr pix(pixReadMem(bytes.data(), bytes.size()));
    return pix ? Decoded{std::move(pix)} : Refused(Problem::kDamaged, width, height);
}

// The file is read here because Leptonica's own file functions rewrite some paths and cannot read a pipe.
Decoded ReadPix(const std::filesystem::path& path) {
    constexpr std::size_t kShortestHeader = 12;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return Refused(Problem::kMissing);
    if (std::filesystem::is_directory(status)) return Refused(Problem::kNotAFile);
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return Refused(Problem::kUnreadable);
    std::ostringstream contents;
    contents << stream.rdbuf();
    const std::string file = std::move(contents).str();
    if (file.empty()) return Refused(Problem::kEmpty);
    if (file.size() < kShortestHeader) return Refused(Problem::kUnknownFormat);
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G'})) return DecodePng(bytes);
    if (StartsWith(bytes, {0xFF, 0xD8})) {
        if (auto decoded = DecodeJpeg(bytes)) return std::move(*decoded);
    }
    return DecodeWithLeptonica(bytes);
}

// Reduces palettes, alpha and unusual depths to 8-bit grey or opaque colour.
PixPtr Flatten(PixPtr pix) {
    if (pix && pixGetColormap(pix.get())) pix.reset(pixRemoveColormap(pix.get(), REMOVE_CMAP_BASED_ON_SRC));
    if (pix && pixGetDepth(pix.get()) < kColorDepth) return PixPtr(pixConvertTo8(pix.get(), 0));
    if (pix && pixGetSpp(pix.get()) == kSamplesWithAlpha) return PixPtr(pixAlphaBlendUniform(pix.get(), kWhite));
    return pix;
}

Bitmap ToBitmap(Pix* pix) {
    const int width = pixGetWidth(pix);
    const int height = pixGetHeight(pix);
    const bool grey = pixGetDepth(pix) == kGreyDepth;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * (grey ? 1 : 4));
    std::uint8_t* out = pixels.data();
    for (std::ptrdiff_t y = 0; y < height; ++y) {
        const l_uint32* row = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < width; ++x) {
            if (grey) {
                *out++ = static_cast<std::uint8_t>(row[x / 4] >> (24 - 8 * (x % 4)));  // first pixel highest
                continue;
            }
            for (const int shift : {L_BLUE_SHIFT, L_GREEN_SHIFT, L_RED_SHIFT})
                *out++ = static_cast<std::uint8_t>(row[x] >> shift);
            *out++ = kOpaque;
        }
    }
    return {grey ? Bitmap::Format::kGrey : Bitmap::Format::kBgra, width, height, std::move(pixels)};
}

// PNG stores colours that are not premultiplied.
l_uint32 StraightRgba(const std::uint8_t* bgra) {
    const int alpha = bgra[3];
    const auto straight = [alpha](int value) { return alpha == 0 ? 0 : std::min(kOpaque, value * kOpaque / alpha); };
    l_uint32 rgba = 0;
    composeRGBAPixel(straight(bgra[2]), straight(bgra[1]), straight(bgra[0]), alpha, &rgba);
    return rgba;
}

PixPtr ToPix(const Bitmap& bitmap) {
    const bool grey = bitmap.format() == Bitmap::Format::kGrey;
    PixPtr pix(pixCreate(bitmap.width(), bitmap.height(), grey ? kGreyDepth : kColorDepth));
    if (!pix) return nullptr;
    if (!grey) pixSetSpp(pix.get(), kSamplesWithAlpha);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            pixSetPixel(pix.get(), x, y, grey ? *bitmap.pixelAt(x, y) : StraightRgba(bitmap.pixelAt(x, y)));
    return pix;
}

}  // namespace

BitmapFile Bitmap::readFile(const std::filesystem::path& path) {
    Decoded decoded = ReadPix(path);
    const PixPtr pix = Flatten(std::move(decoded.pix));
    if (!pix) {
        const Problem problem = decoded.problem == Problem::kNone ? Problem::kDamaged : decoded.problem;
        return {.problem = problem, .width = decoded.width, .height = decoded.height};
    }
    return {.bitmap = ToBitmap(pix.get()),
            .problem = decoded.problem,
            .width = pixGetWidth(pix.get()),
            .height = pixGetHeight(pix.get())};
}

std::optional<Bitmap> Bitmap::fromFile(const std::filesystem::path& path) { return readFile(path).bitmap; }

std::string BitmapFile::reason() const {
    switch (problem) {
        case Problem::kNone:
        case Problem::kTooLarge: break;
        case Problem::kMissing: return "does not exist";
        case Problem::kNotAFile: return "is a folder, not a picture";
        case Problem::kUnreadable: return "cannot be opened for reading";
        case Problem::kEmpty: return "is empty";
        case Problem::kUnknownFormat:
            return "is not a picture in a format that is read (PNG, JPEG, TIFF, BMP, GIF, WebP or PNM)";
        case Problem::kDamaged: return "is damaged or cut short, and cannot be decoded";
        case Problem::kCutShort: return "is cut short: only the part that it holds is decoded";
    }
    const bool tooLarge = width > iZentrova::kLongestSide || height > iZentrova::kLongestSide ||
                          std::int64_t{width} * height > iZentrova::kMostPixels;
    if (!tooLarge) return "";
    return "is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than can be decoded: at most " + std::to_string(iZentrova::kLongestSide) + " on a side and " +
           std::to_string(iZentrova::kMostPixels) + " in all";
}

bool Bitmap::writePNG(const std::filesystem::path& path) const {
    const PixPtr pix = isEmpty() ? nullptr : ToPix(*this);
    l_uint8* bytes = nullptr;
    std::size_t size = 0;
    NSZentrova::platform::QuietLeptonica();
    if (!pix || pixWriteMemPng(&bytes, &size, pix.get(), 0) != 0) return false;
    const std::unique_ptr<l_uint8, decltype(&lept_free)> owner(bytes, lept_free);

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    file.close();
    return file.good();
}

}  // namespace ZentrovaCore
