/*
 * Decodes an image region by region and chunk by chunk, either onto one canvas or row by row into
 * the caller's callback. Each region header is checked against the whole image and each chunk
 * against its region; a chunk that passes is decoded as a picture of its own and placed at the
 * reduced scale. Fills and chunks leave through the same delivery step, in stream order, so later
 * ones cover earlier ones on the canvas. The first fault is kept as the result, while decoding
 * goes on unless the fault is one that stops it.
 */
#include "parsers/wi/regions.h"

#include <algorithm>

namespace NSZentrova::wi {
namespace {

using Area = WiRowDescriptor::Area;

constexpr int kLastRegionType = 3;

// Compares coded sizes, before any reduction. A part may end exactly at the parent's edge.
bool Fits(const Geometry& part, const Picture& parent) {
    return part.origin.row + part.size.rows <= parent.codedSize.rows &&
           part.origin.column + part.size.columns <= parent.codedSize.columns;
}

// A region or chunk with parameters of its own is neither fused nor sharpened, and none has exact steps.
Picture PictureOf(const Geometry& part, const Picture& parent) {
    // A chunk has its region as parent, so a flag that the region lost stays off in its chunks,
    // even in those that inherit their parameters.
    return {.codedSize = part.size,
            .coding = part.coding,
            .reduction = parent.reduction,
            .fusedOutput = part.inheritParameters && parent.fusedOutput,
            .sharpenLastLevel = part.inheritParameters && parent.sharpenLastLevel};
}

// Beyond being valid by themselves, the parameters must give the parent's pixel layout, because
// all parts are copied byte for byte into one canvas.
WiStatus CheckParameters(const Picture& part, const Picture& parent) {
    if (const WiStatus status = WiCheckParameters(part.coding); status != WiStatus::kSuccess) return status;
    const bool samePixels =
        part.coding.components == parent.coding.components && part.coding.depth == parent.coding.depth;
    return samePixels ? WiStatus::kSuccess : WiStatus::kInvalidParameters;
}

// Where a part comes to lie in its parent when both are reduced. Reduced sizes are rounded up, so it may have to move.
Area Place(int id, const Geometry& part, const Picture& parent, int rounding) {
    // The part must have passed Fits; otherwise the room less the size could be negative. Example
    // with reduction 1 and rounding 1: a parent of 21 columns is reduced to 11, and a part of 10
    // columns at column 11 to 6. Its left would be (11 + 1) >> 1 = 6, ending at 12, so it moves to
    // 11 - 6 = 5.
    const Size size = part.size.AtLevel(parent.reduction);
    const Size room = parent.DecodedSize();
    return {.id = id,
            .left = std::min((part.origin.column + rounding) >> parent.reduction, room.columns - size.columns),
            .top = std::min((part.origin.row + rounding) >> parent.reduction, room.rows - size.rows),
            .width = size.columns,
            .height = size.rows};
}

// Serves one image. It keeps references to the reader, the picture, the options and the side
// block, so these must outlive it. Setting stopped_ ends both the loop over regions and the loop
// over chunks.
class RegionDecoder {
public:
    RegionDecoder(WiBitReader& reader, int version, const Picture& whole, const WiDecmpOptions& options,
                  std::vector<uint8_t>& sideBlock)
        : reader_(reader),
          version_(version),
          whole_(whole),
          options_(options),
          sideBlock_(sideBlock),
          canvas_(options.rowCallback ? Size{} : whole.DecodedSize(), whole.coding) {}

    WiStatus Decode(const std::optional<FillValue>& background) {
        // The background comes first, as it would otherwise cover the regions.
        if (background) Fill({.width = whole_.DecodedSize().columns, .height = whole_.DecodedSize().rows}, *background);
        for (int number = 1; !stopped_; ++number) {
            WiDecodeRegion(number);
            // The limit counts attempts: a first region that is refused still ends the loop.
            if (options_.regionLimit != WiDecmpOptions::kAllRegions) break;
        }
        // Takes effect only if no other fault was reported before.
        if (reader_.Failed()) Report(WiStatus::kTruncated);
        return status_;
    }

    std::vector<uint8_t> TakePixels() { return std::move(canvas_.bytes); }

private:
    void Report(WiStatus status) {
        // Later faults do not replace the first. A region out of bounds ends the whole decode;
        // after other faults the loops go on.
        if (status_ == WiStatus::kSuccess) status_ = status;
        if (status == WiStatus::kRegionOutOfBounds) stopped_ = true;
    }

    void WiDecodeRegion(int number) {
        std::optional<RegionHeader> header = WiReadRegionHeader(reader_, version_, whole_.codedSize, whole_.coding);
        if (!header) {
            stopped_ = true;
            return;
        }
        const Picture region = PictureOf(header->geometry, whole_);
        if (const WiStatus status = CheckParameters(region, whole_); status != WiStatus::kSuccess)
            return Report(status);
        // Each region that gets this far replaces the block, even with an empty one, so the image
        // ends up with that of the last. The callback works on the stored block itself, and it
        // runs before the bounds are checked, so it may also see the block of a region that is
        // then refused.
        sideBlock_ = std::move(header->sideBlock);
        if (options_.sideBlockCallback && !sideBlock_.empty()) options_.sideBlockCallback(number, sideBlock_);
        if (!Fits(header->geometry, whole_)) return Report(WiStatus::kRegionOutOfBounds);
        if (header->regionType > kLastRegionType) return Report(WiStatus::kInvalidParameters);

        const Area area = Place(number, header->geometry, whole_, 0);
        if (header->fill) Fill(area, *header->fill);
        DecodeChunks(region, area);
    }

    void DecodeChunks(const Picture& region, const Area& area) {
        for (int number = 1; !stopped_; ++number) {
            const int length = WiReadChunkLength(reader_);
            if (length == 0) return;
            // The chunk is read through a reader of its own. If that one fails, truncation is
            // reported and the loop still goes on to the next chunk, as long as ResumeAfter
            // succeeds.
            WiBitReader chunk = reader_.Chunk(length);
            Report(WiDecodeRegionChunk(chunk, length, number, region, area));
            if (!stopped_ && !reader_.ResumeAfter(chunk, length)) Report(WiStatus::kRegionOutOfBounds);
        }
    }

    WiStatus WiDecodeRegionChunk(WiBitReader& reader, int length, int number, const Picture& region, const Area& area) {
        const Geometry geometry = WiReadRegionGeometry(reader, region.codedSize, region.coding);
        if (reader.Failed()) return WiStatus::kTruncated;
        const int64_t samples = geometry.size.Area() * geometry.coding.components;
        // A chunk must have at least 7/8 as many samples as bytes: 800 bytes need 700 samples, so
        // a grey chunk of 20 x 30 is refused.
        if (!Fits(geometry, region) || samples < length * 7 / 8) return WiStatus::kRegionOutOfBounds;
        const Picture chunk = PictureOf(geometry, region);
        if (const WiStatus status = CheckParameters(chunk, region); status != WiStatus::kSuccess) return status;
        if (chunk.coding.scheme == 2) return WiStatus::kInvalidParameters;  // defined for whole images only
        // DecodePicture needs a picture with pixels. The test above lets an empty chunk through
        // when its length is 1, as 7 / 8 is 0 in integers.
        if (samples == 0) return WiStatus::kOutOfMemory;

        Pixels pixels = DecodePicture(reader, chunk);
        // Unlike regions, which round down, chunks round to the nearest reduced position by adding
        // half of the scale: 2 for reduction 2, and 0 without reduction.
        const Area own = Place(number, geometry, region, (1 << region.reduction) / 2);
        Deliver({area, own}, {area.top + own.top, area.left + own.left}, [&](int row) { return pixels.Row(row); });
        // The rows have been delivered by now, so a truncated chunk still shows what could be
        // read.
        return reader.Failed() ? WiStatus::kTruncated : WiStatus::kSuccess;
    }

    void Fill(const Area& area, const FillValue& value) {
        Pixels line({1, area.width}, whole_.coding);
        // Repeats the fill value pixel by pixel: with 3 bytes per pixel, byte 4 of the line is
        // value[1]. This one line then serves for every row of the area.
        for (std::size_t i = 0; i < line.bytes.size(); ++i) line.bytes[i] = value[i % line.bytesPerPixel];
        Area own = area;
        own.id = 0;
        Deliver({area, own}, {area.top, area.left}, [&](int) { return line.Row(0); });
    }

    // `origin` is in the image.
    template <class RowAt>
    void Deliver(const WiRowDescriptor& descriptor, Position origin, RowAt rowAt) {
        for (int row = 0; row < descriptor.rows.height; ++row) {
            const std::span<const uint8_t> bytes = rowAt(row);
            if (!options_.rowCallback) {
                std::ranges::copy(bytes, canvas_.Row(origin.row + row).begin() + origin.column * canvas_.bytesPerPixel);
            } else if (!options_.rowCallback(descriptor, row, bytes)) {
                // Ends this area only; the areas after it are still decoded and offered to the
                // callback.
                return;
            }
        }
    }

    WiBitReader& reader_;
    int version_;
    const Picture& whole_;
    const WiDecmpOptions& options_;
    std::vector<uint8_t>& sideBlock_;
    Pixels canvas_;
    WiStatus status_ = WiStatus::kSuccess;
    bool stopped_ = false;
};

}  // namespace

WiStatus WiDecodeImageB(WiBitReader& reader, const Header& header, const Picture& whole, const WiDecmpOptions& options,
                        WiRawImage& image) {
    RegionDecoder decoder(reader, header.version, whole, options, image.sideBlock2);
    const WiStatus status = decoder.Decode(header.fill);
    // Taken whatever the status is, so a faulty image keeps the parts that were decoded. With a
    // row callback the canvas has no size and the data stays empty.
    image.data = decoder.TakePixels();
    return status;
}

}  // namespace NSZentrova::wi
