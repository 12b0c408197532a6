#pragma once

#include <optional>
#include <string_view>

#include "foundation/bits.h"
#include "model/result.h"

namespace NSZentrova::aztec {

// Decodes corrected, unstuffed data bits into a result's data, text and GS1 mark. The text is the data read in the
// character sets that its ECI designators select, or all of it in `characterSet` when that is not empty. The header of
// a structured message is no data. Data that break off simply end there, as the padding always does; none for a
// reserved flag, an unknown ECI or a malformed header.
std::optional<BaseResult> ParseBitStream(Bits bits, std::string_view characterSet);

}  // namespace NSZentrova::aztec
