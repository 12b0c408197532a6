#pragma once

#include <string_view>

#include "foundation/bits.h"
#include "model/result.h"

namespace NSZentrova::aztec {

// Decodes corrected, unstuffed data bits into a result's data, text and GS1 mark. The text is the data read in
// `characterSet`; ECI designators are passed over. Data that break off simply end there, as the padding always does.
BaseResult ParseBitStream(Bits bits, std::string_view characterSet);

}  // namespace NSZentrova::aztec
