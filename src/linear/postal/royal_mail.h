// Three 4-state codes of four or three bars to a character: the Royal Mail customer code, with its frame bars and
// check character, the Dutch KIX code, which has neither, and the Japan Post customer code.
#pragma once

#include "linear/postal/bar_states.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear::RoyalMail {

enum class RMSubtype { kRoyalMail, kKIX, kJapanesePost };

// None unless the bars are a valid symbol of the code in this reading. The lengths configured for Royal Mail and KIX
// set the fewest characters that a symbol may have.
DecodedSymbol Decode(BarReading bars, const Config& config, RMSubtype subtype);

}  // namespace NSZentrova::linear::RoyalMail
