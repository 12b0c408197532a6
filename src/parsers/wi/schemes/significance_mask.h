// Scheme 0's map of the detail coefficients that a component has.
#pragma once

#include "parsers/wi/schemes/walks.h"

namespace NSZentrova::wi {

// Marks the significant positions of `levels` levels, from the finest, which has the given size, to the coarsest. Their
// ancestors are marked as implied: they have coefficients too, and take no room in the code.
void ReadSignificanceMask(WiBitReader& reader, int modelSelect, Size finest, int levels, Mask& mask);

}  // namespace NSZentrova::wi
