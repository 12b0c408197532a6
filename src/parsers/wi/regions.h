// Images made of regions: a plain background, then rectangles that each consist of separately coded chunks.
#pragma once

#include "parsers/wi/decompress.h"
#include "parsers/wi/picture.h"

namespace NSZentrova::wi {

// Reads what follows the header into the image's data and second side block, or hands it to the options' callbacks.
WiStatus WiDecodeImageB(WiBitReader& reader, const Header& header, const Picture& whole, const WiDecmpOptions& options,
                        WiRawImage& image);

}  // namespace NSZentrova::wi
