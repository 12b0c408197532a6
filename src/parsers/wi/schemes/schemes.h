// The three ways in which a stream can code the details of a picture. Each takes a reconstruction from its coarsest
// level to its finest, and fails the reader when the stream contradicts itself.
#pragma once

#include "parsers/wi/stream/bit_reader.h"
#include "parsers/wi/synthesis/reconstruction.h"

namespace NSZentrova::wi {

// A mask of each component says first where all its coefficients are; then their values follow level by level.
void WiSchemeZeroLevels(WiBitReader& reader, Reconstruction& reconstruction);

// Places and values alternate, and a coefficient of zero has only zeros below it at the finer levels.
void WiRunSchemeOne(WiBitReader& reader, Reconstruction& reconstruction);

// Places and values alternate, and no level depends on another.
void WiRunSchemeTwo(WiBitReader& reader, Reconstruction& reconstruction);

}  // namespace NSZentrova::wi
