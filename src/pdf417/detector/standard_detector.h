#pragma once

#include "pdf417/detector/container.h"
#include "pdf417/prelocation/prelocation.h"

namespace NSZentrova::pdf417 {

// Looks for a standard PDF417 symbol that reads in the order of the candidate's lines. One row indicator column is
// enough. On success the container holds the symbol's size, rows and corners and the first reading of its codewords,
// and the candidate has one line for each column edge. The lines may have moved after a failure too.
bool DetectByPrelocation(PDFContainer& container, ZVPDFPreLocation& preLocation);

}  // namespace NSZentrova::pdf417
