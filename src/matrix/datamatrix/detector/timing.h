#pragma once

#include <vector>

#include "matrix/datamatrix/detector/outline.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::datamatrix {

// Where the modules of a symbol really lie.
struct GridLines {
    TransformationMatrix toImage;
    // The grid coordinate of each column and of each row: its index, plus what the clock sides show of uneven print or
    // a curved surface. Both are empty when either side could not be measured.
    std::vector<float> columns;
    std::vector<float> rows;
};

// Measures both clock sides, which also corrects an outline that is a little off on those sides.
GridLines RefineByClockSides(const SymbolOutline& outline, const Ink& ink);

// The lines of a grid that is taken to be regular.
GridLines RegularLines(const SymbolOutline& outline);

}  // namespace NSZentrova::datamatrix
