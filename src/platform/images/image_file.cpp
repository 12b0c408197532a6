// Bitmaps from and to files, through Leptonica.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "zentrova/bitmap.h"

namespace ZentrovaCore {
namespace {

constexpr int kGreyDepth = 8;
constexpr int kColorDepth = 32;
constexpr int kSamplesWithAlpha = 4;
constexpr int kOpaque = 255;
constexpr l_uint32 kWhite = 0xFFFFFF00;

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// The file is read here because Leptonica's own file functions rewrite some paths and cannot read a pipe.
PixPtr ReadPix(const std::filesystem::path& path) {
    constexpr std::size_t kShortestHeader = 12;
    std::ostringstream contents;
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    const std::string bytes = std::move(contents).str();
    if (bytes.size() < kShortestHeader) return nullptr;
    return PixPtr(pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size()));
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

std::optional<Bitmap> Bitmap::fromFile(const std::filesystem::path& path) {
    const PixPtr pix = Flatten(ReadPix(path));
    if (!pix) return std::nullopt;
    return ToBitmap(pix.get());
}

bool Bitmap::writePNG(const std::filesystem::path& path) const {
    const PixPtr pix = isEmpty() ? nullptr : ToPix(*this);
    l_uint8* bytes = nullptr;
    std::size_t size = 0;
    if (!pix || pixWriteMemPng(&bytes, &size, pix.get(), 0) != 0) return false;
    const std::unique_ptr<l_uint8, decltype(&lept_free)> owner(bytes, lept_free);

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    file.close();
    return file.good();
}

}  // namespace ZentrovaCore
