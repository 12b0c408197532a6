// Everything in a WI stream that is not coefficients: its header, and the framing of regions and chunks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "parsers/wi/decompress.h"
#include "parsers/wi/geometry.h"
#include "parsers/wi/stream/bit_reader.h"

namespace NSZentrova::wi {

struct CodingParameters {
    int depth = 0;       // bits per sample
    int components = 1;  // 1 or 3
    int stepValue = 0;   // of the quantiser
    int scheme = 0;
    int modelSelect = 0;         // how the scheme codes where the coefficients are
    int coderSelect = 0;         // how it codes their magnitudes
    int countA = 0;              // divides the first quantiser step; in scheme 2 it also chooses the magnitude code
    int countB = 0;              // stretches the contrast of the output by countB + 1
    int countC = 0;              // amplifies the two finest levels, in eighths
    bool decoderSelect = false;  // version 4: the image is made of regions

    bool IsColour() const { return components == 3; }
    int BytesPerPixel() const { return components * (depth > 8 ? 2 : 1); }
    bool CanFuseOutput() const { return depth <= 8 && countB == 0; }
};

// The bytes of one pixel.
using FillValue = std::array<uint8_t, 3>;

struct Header {
    int version = 0;
    Size size;
    CodingParameters coding;
    std::optional<FillValue> fill;
    std::vector<uint8_t> sideBlock1;
    std::vector<uint8_t> sideBlock2;
};

// A region within the image, or a chunk within its region.
struct Geometry {
    Position origin;
    Size size;
    bool inheritParameters = false;
    CodingParameters coding;
};

struct RegionHeader {
    int regionType = 0;
    Geometry geometry;
    std::optional<FillValue> fill;
    std::vector<uint8_t> sideBlock;
};

bool ReadSignature(WiBitReader& reader);
Header WiReadHeader(WiBitReader& reader);
// None after the last region, and when the stream ends.
std::optional<RegionHeader> WiReadRegionHeader(WiBitReader& reader, int version, Size imageSize,
                                               const CodingParameters& imageCoding);
Geometry WiReadRegionGeometry(WiBitReader& reader, Size parentSize, const CodingParameters& parentCoding);
// In bytes; 0 ends the region.
int WiReadChunkLength(WiBitReader& reader);

// Refuses the combinations for which there is no decoder.
WiStatus WiCheckParameters(const CodingParameters& coding);

}  // namespace NSZentrova::wi
