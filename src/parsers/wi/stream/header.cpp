/*
 * Reads the header fields in the order they are sent and decides which parameter combinations can
 * be decoded. The image's parameters are read first, because a region may inherit them and its
 * geometry fields take their width from the parent's size. Single reads are not tested for
 * failure: WiReadRegionHeader tests once at its end, and WiReadHeader leaves the test to its
 * caller.
 */
#include "parsers/wi/stream/header.h"

#include <bit>

namespace NSZentrova::wi {
namespace {

constexpr int kMaximumDepth = 16;

CodingParameters WiReadCodingParameters(WiBitReader& reader) {
    // Braced initialisers are evaluated from left to right, so the order of these members is the
    // order in the stream.
    return {.depth = reader.ReadBits(5),
            .components = reader.ReadBit() ? 3 : 1,
            .stepValue = reader.ReadBits(reader.ReadBit() ? 8 : 16),
            .scheme = reader.ReadBits(2),
            .modelSelect = reader.ReadBits(2),
            .coderSelect = reader.ReadBits(2),
            .countA = reader.ReadUnary(),
            .countB = reader.ReadUnary(),
            .countC = reader.ReadUnary(),
            .decoderSelect = reader.ReadBit()};
}

std::optional<FillValue> WiReadFillValue(WiBitReader& reader, const CodingParameters& coding) {
    if (const bool fillAbsent = reader.ReadBit(); fillAbsent) return std::nullopt;
    FillValue value{};
    // Grey depths of 8 to 15 take one byte and 16 takes two. Below 8 no byte is read and the value
    // stays zero. Even the largest depth that 5 bits can hold, 31, gives 3 bytes, which fits the
    // array.
    const int length = coding.IsColour() ? 3 : coding.depth / 8;
    for (int i = 0; i < length; ++i) value[i] = reader.ReadBits(8);
    return value;
}

std::vector<uint8_t> WiReadSideBlock(WiBitReader& reader) {
    // A first bit of 0 means an empty block with no length field.
    std::vector<uint8_t> block(reader.ReadBit() ? reader.ReadBits(16) : 0);
    for (uint8_t& byte : block) byte = reader.ReadBits(8);
    return block;
}

bool HasDecoder(const CodingParameters& coding) {
    const int model = coding.modelSelect;
    const int coder = coding.coderSelect;
    switch (coding.scheme) {
        case 0: return true;
        // The quadrant walk needs the arithmetic coder's symbol for zero, and the quadtree has no use for it.
        case 1: return coder == 0 ? model != 2 : model != 1;
        // The Huffman code (countA 1) needs the model that only coder 1 has. Model 3 reads no magnitudes.
        case 2:
            return (coder == 1 || coder == 2) &&
                   (model == 3 || coding.countA == 2 || (coding.countA == 1 && coder == 1));
        default: return false;
    }
}

}  // namespace

bool ReadSignature(WiBitReader& reader) {
    const int first = reader.ReadBits(8);
    // The second byte is read only when the first one matches.
    return (first == 'W' || first == 'S') && reader.ReadBits(8) == 'I';
}

Header WiReadHeader(WiBitReader& reader) {
    Header header{.version = reader.ReadBits(8),
                  .size = {reader.ReadBits(16), reader.ReadBits(16)},
                  .coding = WiReadCodingParameters(reader)};
    // For other versions the reader stays right behind the coding parameters, without alignment.
    if (header.version == 3) {
        header.fill = WiReadFillValue(reader, header.coding);
        reader.ReadBit();  // announces a side block that never follows
    } else if (header.version == 4) {
        header.fill = WiReadFillValue(reader, header.coding);
        reader.ReadBits(8);  // reserved
        header.sideBlock1 = WiReadSideBlock(reader);
        header.sideBlock2 = WiReadSideBlock(reader);
        reader.Align();
    }
    return header;
}

std::optional<RegionHeader> WiReadRegionHeader(WiBitReader& reader, int version, Size imageSize,
                                               const CodingParameters& imageCoding) {
    reader.Align();
    RegionHeader header{.regionType = reader.ReadBits(3)};
    // Type 0 closes the list of regions, and memory input that has ended gives the same 0.
    if (header.regionType == 0) return std::nullopt;
    header.geometry = WiReadRegionGeometry(reader, imageSize, imageCoding);
    header.fill = WiReadFillValue(reader, header.geometry.coding);
    if (version == 4) header.sideBlock = WiReadSideBlock(reader);
    reader.Align();
    if (reader.Failed()) return std::nullopt;
    return header;
}

Geometry WiReadRegionGeometry(WiBitReader& reader, Size parentSize, const CodingParameters& parentCoding) {
    // The fields must be able to hold the parent's full size: 255 rows need 8 bits, but 256 rows
    // need 9.
    const int rowBits = std::bit_width(static_cast<unsigned>(parentSize.rows));
    const int columnBits = std::bit_width(static_cast<unsigned>(parentSize.columns));
    reader.Align();
    Geometry geometry{.inheritParameters = reader.ReadBit()};
    geometry.origin = {reader.ReadBits(rowBits), reader.ReadBits(columnBits)};
    geometry.size = {reader.ReadBits(rowBits), reader.ReadBits(columnBits)};
    // With inherited parameters the stream holds none here, so nothing may be read for them.
    geometry.coding = geometry.inheritParameters ? parentCoding : WiReadCodingParameters(reader);
    reader.Align();
    return geometry;
}

int WiReadChunkLength(WiBitReader& reader) {
    reader.Align();
    // The selecting bit and the length together fill 3 or 2 whole bytes, so the reader ends on a
    // byte boundary.
    return reader.ReadBits(reader.ReadBit() ? 23 : 15);
}

WiStatus WiCheckParameters(const CodingParameters& coding) {
    // Colour is tested first, so a colour image 12 bits deep reports its depth even when its
    // scheme has no decoder either.
    if (coding.IsColour() && coding.depth != 8) return WiStatus::kUnsupportedColourDepth;
    if (coding.depth < 1 || coding.depth > kMaximumDepth || !HasDecoder(coding)) return WiStatus::kInvalidParameters;
    return WiStatus::kSuccess;
}

}  // namespace NSZentrova::wi
