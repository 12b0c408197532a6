#pragma once

#include <cstdint>
#include <vector>

#include "matrix/datamatrix/version.h"
#include "matrix/module_grid.h"

namespace NSZentrova::datamatrix {

// The codewords of an upright binarised symbol (solid sides left and below) of the given size, in placement order.
std::vector<uint8_t> GetCodewords(const ModuleGrid& bits, const DMVersion& version);

}  // namespace NSZentrova::datamatrix
