// Finds the text in an evenly lit strip, and cuts it into lines.
#pragma once

#include <optional>
#include <vector>

#include "documents/mrz/pix.h"

namespace NSZentrova {

struct TextBlock {
    PixPtr pix;      // the text alone, in a white border
    ZVRectInt area;  // where that lies in the strip
};

// The characters, darker than `threshold`, that hang together with those in the middle of the strip.
std::optional<TextBlock> CropTextRegion(Pix* strip, int threshold);

// The same, sized by the characters that hold most of the ink and reaching across gaps of a character's size: for
// strips where specks, characters run together by blur or lines printed far apart break the text into pieces.
std::optional<TextBlock> CropTextOfCharacterSize(Pix* strip, int threshold);

// The lines of a text block from the top, each overlapping its neighbours by a few rows that are cleared of their ink,
// with the rows beyond its own print whitened.
std::vector<ZVImage> splitPixByValleys(Pix* block);

}  // namespace NSZentrova
