// From a located symbol to its binarised modules.
#pragma once

#include "matrix/datamatrix/detector/timing.h"
#include "matrix/module_grid.h"

namespace NSZentrova::datamatrix {

// Samples a regular grid.
ModuleGrid SamplePlain(const SymbolOutline& outline, const TransformationMatrix& toImage, const Ink& ink);

// Samples along measured lines, after aligning each data region on its two solid sides.
ModuleGrid SampleRegions(const SymbolOutline& outline, const GridLines& lines, const Ink& ink);

}  // namespace NSZentrova::datamatrix
