// Locating an Aztec symbol from its bull's-eye. Core coordinates count modules from the central one: x to the right
// and y down once the symbol's orientation is known.
#pragma once

#include <optional>

#include "foundation/transform.h"
#include "matrix/aztec/placement.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::aztec {

constexpr ZVQuad CoreSquare(float half) { return {{-half, -half}, {half, -half}, {half, half}, {-half, half}}; }

struct LocatedSymbol {
    Parameters parameters;
    TransformationMatrix toImage;  // from core coordinates

    ZVQuad Corners() const { return toImage(CoreSquare(parameters.Size() / 2.f)); }
};

// Reads the orientation marks and the mode message around a bull's-eye, mirrored or not.
std::optional<LocatedSymbol> ReadCore(const ZVFinder& finder, const Ink& ink);

// Follows the central reference lines of a full-range symbol out to its edge and corrects the transform on the way.
void AlignToGrid(LocatedSymbol& symbol, const Ink& ink);

ModuleGrid SampleGrid(const LocatedSymbol& symbol, const Ink& ink);

}  // namespace NSZentrova::aztec
