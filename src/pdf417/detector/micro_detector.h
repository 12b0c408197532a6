#pragma once

#include <optional>

#include "pdf417/detector/container.h"
#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// Where a symbol was found, and how it was read.
struct MicroSighting {
    ZVQuad box;     // the area searched
    size_t way;     // which of the column searches read it
    int lineCount;  // of that search
    bool centreAsLeft;
};

// Looks for a MicroPDF417 symbol or a CC-A component in and around the boundary, reading either way. It needs the
// right column of row address patterns and the left or the centre one. On success the container holds the symbol's
// version, rows, corners and codewords.
std::optional<MicroSighting> DetectMicro(PDFContainer& container, const ZVLinesBoundary& boundary);

// Once the symbol is read, places its corners by rows measured more closely. It changes the row positions too.
void LocateMicroClosely(PDFContainer& container, const MicroSighting& sighting);

}  // namespace NSZentrova::pdf417
