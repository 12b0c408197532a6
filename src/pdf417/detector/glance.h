#pragma once

#include "foundation/image.h"
#include "pdf417/prelocation/prelocation.h"

namespace NSZentrova::pdf417 {

// Print and linear symbols have regular edges too, and a full search of them takes milliseconds. A few scan lines tell
// them apart: this counts the columns of a candidate that hold different codewords at different heights.
struct StackedColumns {
    int forwards = 0;  // reading in the order of the lines
    int backwards = 0;
};
StackedColumns CountStackedColumns(const ZVImage& image, const ZVPDFPreLocation& candidate);

}  // namespace NSZentrova::pdf417
