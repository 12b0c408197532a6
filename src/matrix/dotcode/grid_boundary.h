// Where in the grid a DotCode symbol lies, and where it lies in the image.
#pragma once

#include <optional>

#include "matrix/dotcode/dot_grid.h"

namespace NSZentrova::dotcode {

// The rectangle of cells that holds the symbol. Without `trim` it is the box of the good cells; with it, rows and
// columns at the edges that look unlike a symbol's are cut off, and it is empty when too little is left.
CellRect GetDataGridBoundary(const DotGrid& grid, bool trim);

// The outline of the cells of `box` in the image, from the positions measured nearest to its corners. None when two
// corners share their nearest cell, or the box is too small.
std::optional<ZVQuad> GridOutline(const DotGrid& grid, const CellRect& box);
// The same from the mean steps of the grid, which a box with examined cells always has.
std::optional<ZVQuad> GridOutlineFromSteps(const DotGrid& grid, const CellRect& box);

}  // namespace NSZentrova::dotcode
