/*
 * Builds the padded copy row by row, so each pixel is written once; `area` must lie within the
 * image, as nothing clips it.
 */
#include "engine/readers/paper_margin.h"

#include <algorithm>

namespace NSZentrova {

ZVImage WithPaperBeyond(const ZVImage& image, ZVRectInt area, Sides margins, SideGreys greys) {
    const auto [left, top, right, bottom] = margins;
    ZVImage padded(area.width + left + right, area.height + top + bottom);
    for (int y = 0; y < padded.height; ++y) {
        uint8_t* row = padded.Row(y);
        const int from = y - top;
        // With a top margin of 8 and an area 20 high, row 3 gives -5 and row 28 gives 20: both are
        // margin.
        if (from < 0 || from >= area.height) {
            std::fill_n(row, padded.width, greys[from < 0 ? 1 : 3]);
            continue;
        }
        std::fill_n(row, left, greys[0]);
        std::copy_n(image.Row(area.y + from) + area.x, area.width, row + left);
        std::fill_n(row + left + area.width, right, greys[2]);
    }
    return padded;
}

}  // namespace NSZentrova
