// PDF417 and MicroPDF417.
#pragma once

#include <optional>

#include "engine/reader.h"
#include "pdf417/pdf.h"

namespace NSZentrova {

Family Pdf417Family();

// The ways of looking at a region, cheapest first.
enum class StackedLook {
    kAsFound,    // on the region's own pyramid level
    kLongEdges,  // for rows many modules high, whose codewords have edges as long as the rows
    kCoarser,    // one level up, where noise and gaps in the print are gone
    kFiner,      // one level down
    kSharpened,  // against defocus
    kEvenlyLit,  // against a shadow across the symbol
    kEnlarged,   // for modules of little more than a pixel
};

// One attempt on a region; the result is located in the scan area, and is not added to the frame. `showsColumns`, when
// given, is set where the look saw columns of stacked codewords, whether or not it read them.
std::optional<BaseResult> ReadStackedSymbol(Frame& frame, const ZVRegion& region, pdf417::Variants variants,
                                            StackedLook look, bool* showsColumns = nullptr);

}  // namespace NSZentrova
