// Paper beyond the edge of a picture, for readers whose searches keep away from an image's border or need a quiet zone
// there. Each reader chooses the grey of that paper.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/image.h"

namespace NSZentrova {

// Left, top, right and bottom.
using Sides = std::array<int, 4>;
using SideGreys = std::array<uint8_t, 4>;

// A copy of `area` of the image with `margins` pixels of the greys `greys` beyond each side of it. The margins above
// and below run the whole width, corners included.
ZVImage WithPaperBeyond(const ZVImage& image, ZVRectInt area, Sides margins, SideGreys greys);

}  // namespace NSZentrova
