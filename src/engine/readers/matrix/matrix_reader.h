// QR, Micro QR, Aztec, MaxiCode and Data Matrix.
#pragma once

#include "engine/reader.h"

namespace NSZentrova {

Family MatrixFamily();

}  // namespace NSZentrova
