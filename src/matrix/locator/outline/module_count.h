#pragma once

#include "foundation/image.h"

namespace NSZentrova::ZVCommon2D {

// How many modules a line parallel to one side of an outline passes on its way to the opposite side: the rows for
// side 0, the columns for side 1. It needs no clock pattern, only the changes from one row of modules to the next.
// 0 when they are irregular or the outline is too close to the image's border.
int CountModulesAcross(const ZVImage& image, const ZVQuad& outline, int side);

}  // namespace NSZentrova::ZVCommon2D
