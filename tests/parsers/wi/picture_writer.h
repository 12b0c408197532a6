// Invents pictures as sets of wavelet coefficients, writes them in any of the schemes, and says what they look like.
#pragma once

#include "parsers/wi/entropy_writers.h"
#include "parsers/wi/stream/header.h"

namespace NSZentrova::wi {

struct Detail {
    int component;
    int level;
    int band;
    Position position;
    bool negative;
    int index;
};

struct InventedPicture {
    Size size;
    CodingParameters coding;
    std::vector<Plane<int>> lowBands;
    std::vector<Detail> details;
};

void WriteCodingParameters(BitWriter& out, const CodingParameters& coding);
// Up to the coding parameters, which is all of it in version 2.
BitWriter WriteHeader(int version, Size size, const CodingParameters& coding);
InventedPicture WritePicture(BitWriter& out, Size size, const CodingParameters& coding);

// The 8-bit samples that an unfused decode must give.
std::vector<uint8_t> Synthesise(const InventedPicture& picture, bool sharpen = false, int reduction = 0);

}  // namespace NSZentrova::wi
