/*
 * Decodes a compressed image from memory or through a read callback. WiDecompress sets up the bit
 * reader and turns a failed allocation into a status. WiDecodeStream reads the signature and
 * header, checks them, and passes the picture to one of two decoders, depending on how the stream
 * is coded. DecodeSADLImage wraps this for licence photos with fixed options and returns the bare
 * pixels.
 */
#include "parsers/wi/decompress.h"

#include <algorithm>
#include <new>

#include "parsers/wi/picture.h"
#include "parsers/wi/regions.h"

namespace NSZentrova {
namespace wi {
namespace {

bool IsRegionCoded(const Header& header) {
    return header.version == 3 || (header.version == 4 && header.coding.decoderSelect);
}

// The whole image is one picture.
WiStatus WiDecodeImageA(WiBitReader& reader, const Picture& picture, const WiDecmpOptions& options, WiRawImage& image) {
    Pixels pixels = DecodePicture(reader, picture);
    // With a callback the rows go there and image.data stays empty. A callback that returns false
    // ends the delivery without changing the status.
    if (options.rowCallback) {
        const WiRowDescriptor::Area whole{.id = 1, .width = image.columns, .height = image.rows};
        for (int row = 0; row < image.rows; ++row)
            if (!options.rowCallback({whole, whole}, row, pixels.Row(row))) break;
    } else {
        image.data = std::move(pixels.bytes);
    }
    // The pixels are handed over either way, so a caller may still use a truncated image.
    return reader.Failed() ? WiStatus::kTruncated : WiStatus::kSuccess;
}

WiRawImage DescribeImage(const Header& header) {
    return {.codedRows = header.size.rows,
            .codedColumns = header.size.columns,
            .bitsPerPixel = header.coding.IsColour() ? 24 : header.coding.depth,
            .colour = header.coding.IsColour(),
            .rows = header.size.rows,
            .columns = header.size.columns,
            .sideBlock1 = header.sideBlock1,
            .sideBlock2 = header.sideBlock2};
}

WiStatus WiDecodeStream(WiBitReader& reader, const WiDecmpOptions& options, WiRawImage& image) {
    if (!ReadSignature(reader)) return WiStatus::kNotWi;
    const Header header = WiReadHeader(reader);
    // Filled in before the checks, so the caller learns the coded size even when the image is then
    // refused.
    image = DescribeImage(header);
    if (header.version < 2 || header.version > 4) return WiStatus::kUnsupportedVersion;
    if (const WiStatus status = WiCheckParameters(header.coding); status != WiStatus::kSuccess) return status;
    if (options.scale > 0) return WiStatus::kInvalidParameters;
    // Comes before any decoding. An image without pixels shares this status with one that has too
    // many.
    if (header.size.Area() == 0 || header.size.Area() > options.maximumPixels) return WiStatus::kOutOfMemory;

    // The scale is zero or negative by now, and the reduction is capped at the level count: with 5
    // levels, -2 gives 2 and -9 gives 5.
    const Picture picture{.codedSize = header.size,
                          .coding = header.coding,
                          .reduction = -std::max(options.scale, -header.size.LevelCount()),
                          .fusedOutput = options.fusedOutput && options.scale == 0 && header.coding.CanFuseOutput(),
                          .sharpenLastLevel = options.sharpen,
                          .exactStep = options.decodeFlags};
    // Must precede the decoding, since WiDecodeImageA loops over image.rows.
    image.rows = picture.DecodedSize().rows;
    image.columns = picture.DecodedSize().columns;
    return IsRegionCoded(header) ? WiDecodeImageB(reader, header, picture, options, image)
                                 : WiDecodeImageA(reader, picture, options, image);
}

}  // namespace
}  // namespace wi

WiStatus WiDecompress(const WiDecmpOptions& options, WiRawImage& image, WiCmpImage compressed) {
    image = {};
    wi::WiBitReader reader = options.readCallback ? wi::WiBitReader(options.readCallback) : wi::WiBitReader(compressed);
    try {
        return wi::WiDecodeStream(reader, options, image);
    } catch (const std::bad_alloc&) {
        // Releases the pixels but leaves the fields taken from the header.
        image.data = {};
        return WiStatus::kOutOfMemory;
    }
}

std::vector<uint8_t> DecodeSADLImage(WiCmpImage compressed) {
    constexpr int kLargestPhoto = 255 * 255;  // a licence record has one byte for each side
    const WiDecmpOptions options{.fusedOutput = false, .sharpen = true, .maximumPixels = kLargestPhoto};
    WiRawImage image;
    const WiStatus status = WiDecompress(options, image, compressed);
    if (status != WiStatus::kSuccess && status != WiStatus::kTruncated) return {};
    // Makes the length exactly one byte for each pixel, adding zeros if needed, since ReadPhoto
    // rejects any length but width times height.
    image.data.resize(static_cast<std::size_t>(image.rows) * image.columns);
    // A member is not moved implicitly on return, so without std::move the pixels would be copied.
    return std::move(image.data);
}

}  // namespace NSZentrova
