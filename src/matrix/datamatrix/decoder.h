#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "matrix/datamatrix/version.h"
#include "matrix/module_grid.h"
#include "model/result.h"

namespace NSZentrova::datamatrix {

// The corrected data among all the codewords of a symbol, which are in placement order.
std::optional<std::vector<uint8_t>> CorrectDataBlocks(std::span<const uint8_t> codewords, const DMVersion& version);

// Decodes a binarised symbol whose clock sides are the top row and the right column; it may be a mirror image. The
// result has no location.
std::optional<BaseResult> DecodeBits(const ModuleGrid& bits, std::string_view characterSet);

}  // namespace NSZentrova::datamatrix
