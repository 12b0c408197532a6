#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "matrix/qr/version.h"
#include "model/result.h"

namespace NSZentrova::qr {

// Parses corrected data codewords into a result's type, data, text and extras. Every segment is converted to UTF-8 on
// its own, so `binaryData` holds the converted text too. A non-empty `characterSet` overrides what the symbol names
// or suggests; "BINARY" lets byte segments through as they are.
std::optional<BaseResult> ParseBitStream(std::span<const uint8_t> codewords, const Version& version,
                                         std::string_view characterSet);

}  // namespace NSZentrova::qr
