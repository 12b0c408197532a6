// A picture is what one wavelet decomposition codes: a whole image, or one chunk of an image made of regions.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "parsers/wi/geometry.h"
#include "parsers/wi/stream/header.h"

namespace NSZentrova::wi {

struct Picture {
    Size codedSize;
    CodingParameters coding;
    int reduction = 0;         // this many of the finest levels are left out
    bool fusedOutput = false;  // only without reduction, and where the coding allows it
    bool sharpenLastLevel = false;
    bool exactStep = false;

    Size DecodedSize() const { return codedSize.AtLevel(reduction); }
};

// Output samples in the layout of WiRawImage::data.
struct Pixels {
    Size size;
    int bytesPerPixel = 0;
    std::vector<uint8_t> bytes;

    Pixels(Size area, const CodingParameters& coding)
        : size(area), bytesPerPixel(coding.BytesPerPixel()), bytes(area.Area() * bytesPerPixel) {}

    uint8_t* At(Position p) { return &bytes[(p.row * size.columns + p.column) * bytesPerPixel]; }
    std::span<uint8_t> Row(int row) {
        const int length = size.columns * bytesPerPixel;
        return std::span(bytes).subspan(row * length, length);
    }
};

// Reads the coefficients of a picture that has pixels and valid parameters. Where the reader fails, the picture is
// completed from what had been read.
Pixels DecodePicture(WiBitReader& reader, const Picture& picture);

}  // namespace NSZentrova::wi
