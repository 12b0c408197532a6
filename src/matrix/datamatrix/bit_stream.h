#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/result.h"

namespace NSZentrova::datamatrix {

// Decodes corrected data codewords, in all six encodations, into a result's type, data, text and GS1 mark. The text is
// the data read in the character sets that its ECI designators select, or all of it in `characterSet` when that is not
// empty. Structured-append headers are passed over.
std::optional<BaseResult> ParseBitStream(std::span<const uint8_t> codewords, std::string_view characterSet);

}  // namespace NSZentrova::datamatrix
