#pragma once

#include "pdf417/detector/container.h"
#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// Looks for a MicroPDF417 symbol or a CC-A component in and around the boundary, reading either way. It needs the
// right column of row address patterns and the left or the centre one. On success the container holds the symbol's
// version, rows, corners and codewords.
bool DetectMicro(PDFContainer& container, const ZVLinesBoundary& boundary);

}  // namespace NSZentrova::pdf417
