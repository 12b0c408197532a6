#pragma once

#include <optional>
#include <string>

#include "linear/databar/general_purpose.h"

namespace NSZentrova::databar {

// The element string of a DataBar Expanded symbol. `bits` holds twelve bits for each symbol character after the check
// character; bits[0] is the linkage flag. None when the encodation method does not allow a symbol of this size, or
// the data is malformed or empty.
std::optional<std::string> DecodeBitStream(BitSpan bits);

}  // namespace NSZentrova::databar
