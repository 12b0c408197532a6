// Reads the data columns of a symbol whose rows and column edges are known.
#pragma once

#include "pdf417/detector/container.h"
#include "pdf417/prelocation/prelocation.h"

namespace NSZentrova::pdf417 {

enum class GridPass {
    kFirst,    // starts an empty grid, and looks for each codeword near its cell
    kAligned,  // reads the weak cells again, trusting the lines to be exact
};

// Fills the container's `codewords` along its row positions. The first data column follows the candidate's left
// indicator column. Cells without a good reading are erasures. False, with the grid unread, unless each side has
// `rowCount` row positions, two or more, that lie near the image.
bool GetCodewords(PDFContainer& container, const ZVPDFPreLocation& preLocation, GridPass pass);

// Moves the edges of the data columns onto the codewords that were read, and erases those that lie beside them.
void FilterOutCodewordsAndAlignLines(PDFContainer& container, ZVPDFPreLocation& preLocation);

}  // namespace NSZentrova::pdf417
