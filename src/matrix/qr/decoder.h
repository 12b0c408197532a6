#pragma once

#include <optional>
#include <string_view>

#include "matrix/module_grid.h"
#include "matrix/qr/version.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova::qr {

// The grey levels of a symbol's modules.
struct SampledSymbol {
    const Version& version;
    ModuleGrid grid;  // of a Micro QR symbol, with one more column and row that lie in the quiet zone
    ZVQuad corners;   // in the image: top left, top right, bottom right, bottom left
};

// Binarises the symbol at thresholds around `baseThreshold` until it decodes, as sampled or mirrored.
std::optional<BaseResult> DecodeSymbol(const SampledSymbol& symbol, int baseThreshold, bool inverted,
                                       const Config& config);

// Decodes an upright binarised symbol. The result has no location.
std::optional<BaseResult> DecodeBits(const ModuleGrid& bits, const Version& version, std::string_view characterSet);

}  // namespace NSZentrova::qr
