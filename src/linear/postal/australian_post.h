// The Australia Post 4-state customer barcodes of 37, 52 and 67 bars: a format control code, a delivery point
// identifier and, in the longer two, customer information, under four Reed-Solomon parity symbols over GF(64).
#pragma once

#include "linear/postal/bar_states.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear::AustralianPost {

// None unless the bars are a valid symbol in this reading, start and stop pairs included.
DecodedSymbol Decode(BarReading bars);

}  // namespace NSZentrova::linear::AustralianPost
