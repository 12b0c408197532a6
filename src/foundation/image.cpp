#include "foundation/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace NSZentrova {
namespace {

// BT.601 luma with weights that sum to 256.
void BgraToGrey(const uint8_t* __restrict source, uint8_t* __restrict target, int count) {
    for (int x = 0; x < count; ++x, source += 4)
        target[x] = static_cast<uint16_t>(29 * source[0] + 150 * source[1] + 77 * source[2] + 128) >> 8;
}

void GreyToBgra(const uint8_t* source, uint8_t* target, int count) {
    for (int x = 0; x < count; ++x, target += 4) {
        std::memset(target, source[x], 3);
        target[3] = 255;
    }
}

void ConvertRow(const uint8_t* source, int sourceBytes, uint8_t* target, int targetBytes, int count) {
    if (sourceBytes == targetBytes)
        std::memcpy(target, source, static_cast<std::size_t>(count) * targetBytes);
    else if (targetBytes == 1)
        BgraToGrey(source, target, count);
    else
        GreyToBgra(source, target, count);
}

}  // namespace

ZVImage& ZVImage::operator=(ZVImage&& other) noexcept {
    pixels = std::exchange(other.pixels, nullptr);
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    contentWidth = std::exchange(other.contentWidth, 0);
    contentHeight = std::exchange(other.contentHeight, 0);
    colorFormat = other.colorFormat;
    storage_ = std::move(other.storage_);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

ZVImage ZVImage::Filled(int columns, int rows, uint8_t grey) {
    ZVImage image(columns, rows);
    std::ranges::fill(image.Bytes(), grey);
    return image;
}

ZVImage ZVImage::Borrow(const uint8_t* memory, int columns, int rows, ZVColorFormat format) {
    ZVImage image;
    image.pixels = const_cast<uint8_t*>(memory);
    image.width = image.contentWidth = columns;
    image.height = image.contentHeight = rows;
    image.colorFormat = format;
    return image;
}

ZVImage ZVImage::Clone() const {
    ZVImage copy(width, height, colorFormat);
    std::ranges::copy(Bytes(), copy.pixels);
    copy.contentWidth = contentWidth;
    copy.contentHeight = contentHeight;
    return copy;
}

void ZVImage::Reset(int columns, int rows, ZVColorFormat format) {
    width = contentWidth = std::max(columns, 0);
    height = contentHeight = std::max(rows, 0);
    colorFormat = format;
    if (const std::size_t size = Stride() * height; size > capacity_) {
        storage_ = std::make_unique_for_overwrite<uint8_t[]>(size);
        capacity_ = size;
    }
    pixels = storage_.get();
}

void ZVImage::ResetLike(const ZVImage& other) {
    if (this == &other) return;
    Reset(other.width, other.height);
    contentWidth = other.contentWidth;
    contentHeight = other.contentHeight;
}

ZVRectInt ClipToImage(ZVRectInt area, const ZVImage& image) {
    const int left = std::clamp(area.x, 0, image.width);
    const int top = std::clamp(area.y, 0, image.height);
    const auto right = std::clamp<int64_t>(int64_t{area.x} + area.width, left, image.width);
    const auto bottom = std::clamp<int64_t>(int64_t{area.y} + area.height, top, image.height);
    return {left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

ZVRectInt PercentOfImage(const ZVRect& percent, const ZVImage& image) {
    const auto pixelAt = [&image](ZVPoint p) { return Round(ZVPoint{p.x * image.width, p.y * image.height} / 100); };
    const ZVPointInt origin = pixelAt(percent.Min());
    const ZVPointInt size = pixelAt(percent.Max()) - origin;
    return ClipToImage({origin.x, origin.y, size.x, size.y}, image);
}

void ZVExpandImage(const ZVImage& source, ZVRectInt area, ZVImage& target) {
    const int columns = target.contentWidth = std::min(area.width, target.width);
    const int rows = target.contentHeight = std::min(area.height, target.height);
    if (columns <= 0 || rows <= 0) return;
    const int sourceBytes = BytesPerPixel(source.colorFormat);
    const int targetBytes = BytesPerPixel(target.colorFormat);
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = target.Row(y);
        ConvertRow(source.Row(area.y + y) + area.x * sourceBytes, sourceBytes, row, targetBytes, columns);
        if (targetBytes == 1)
            std::fill(row + columns, row + target.width, row[columns - 1]);
        else
            for (int i = columns * targetBytes; i < target.width * targetBytes; ++i) row[i] = row[i - targetBytes];
    }
    for (int y = rows; y < target.height; ++y) std::memcpy(target.Row(y), target.Row(rows - 1), target.Stride());
}

void ZVExpandImage(const ZVImage& source, ZVImage& target) {
    ZVExpandImage(source, {0, 0, source.width, source.height}, target);
}

ZVImage ZVGetCroppedImage(const ZVImage& image, ZVRectInt area) {
    area = ClipToImage(area, image);
    ZVImage crop(area.width, area.height, image.colorFormat);
    ZVExpandImage(image, area, crop);
    return crop;
}

void ZVFillRectFast(ZVImage& image, uint8_t grey, ZVRectInt area) {
    area = ClipToImage(area, image);
    for (int y = area.y; y < area.y + area.height; ++y) std::fill_n(image.Row(y) + area.x, area.width, grey);
}

}  // namespace NSZentrova
