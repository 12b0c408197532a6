#pragma once

#include <array>
#include <optional>

#include "foundation/image.h"
#include "pdf417/detector/column.h"

namespace NSZentrova::pdf417 {

// The columns of row address patterns that were found reading one way.
struct RapColumns {
    std::optional<ZVPDFColumnResult> left;
    std::optional<ZVPDFColumnResult> right;
    std::optional<ZVPDFColumnResult> centre;

    // Whether a symbol can be measured by them: by its right column and the left or the centre one.
    bool CanPair() const { return right && (left || centre); }
};

// Lays `lineCount` scan lines across the box, from its side 0-3 to its side 1-2, and looks near their ends for row
// address patterns of either polarity. The first result reads along the lines, the second against them; both take
// only patterns with an ample quiet zone beside them. The third and fourth, in the same directions, also take those
// with no more than the one module that the symbology asks for, and are empty where there are none of those.
std::array<RapColumns, 4> GetMicroStartStopColumns(const ZVImage& image, const ZVQuad& box, int lineCount);

}  // namespace NSZentrova::pdf417
