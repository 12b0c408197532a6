// What the finders alone tell about a symbol.
#pragma once

#include <optional>

#include "foundation/transform.h"
#include "matrix/qr/detector/container.h"

namespace NSZentrova::qr {

// Measures each finder along both axes and fills the container's module sizes. False when they are below a pixel.
bool MeasureModuleSizes(QRContainer& symbol);

// The version that the distance between the finders suggests; from version 7 on, a version block must confirm it.
const Version* EstimateVersion(const QRContainer& symbol);

// From module coordinates to the image. Without the bottom-right alignment pattern, the perspective is taken from the
// edges of a finder. Degenerate when these cannot be found.
TransformationMatrix CreateTransformMatrix(const QRContainer& symbol, int dimension, std::optional<ZVPoint> alignment);

// The outer corners of a lone finder, clockwise.
std::optional<ZVQuad> CalculateFinderCorners(const ZVImage& image, const ZVFinder& finder);

}  // namespace NSZentrova::qr
