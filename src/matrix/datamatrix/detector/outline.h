#pragma once

#include "foundation/transform.h"
#include "matrix/datamatrix/version.h"

namespace NSZentrova::datamatrix {

// Grid coordinates put the centre of the module in column x and row y at (x, y).
constexpr ZVQuad GridCorners(float columns, float rows) { return ZVRect{-0.5f, -0.5f, columns, rows}.Corners(); }

// A located grid of modules.
struct SymbolOutline {
    enum class Source {
        kClockSides,  // the modules were counted along the clock sides
        kGridFit,     // the frames of a known size were fitted to the picture
        kFragment,    // the grid is what is left of a symbol that has lost some outer rows or columns
    };

    // Clockwise, in the image. Except in a fragment the clock sides meet at corner 1 and the solid sides at corner 3.
    ZVQuad corners;
    int columns = 0;  // from corner 0 to corner 1
    int rows = 0;
    bool inverted = false;
    Source source = Source::kClockSides;
    const DMVersion* version = nullptr;  // of the whole symbol

    TransformationMatrix GridToImage() const {
        return quadrilateralToQuadrilateral(GridCorners(columns, rows), corners);
    }
};

}  // namespace NSZentrova::datamatrix
