#pragma once

#include <vector>

#include "ecc/reed_solomon.h"
#include "foundation/deadline.h"
#include "foundation/image.h"
#include "model/config.h"
#include "pdf417/detector/micro_tables.h"
#include "pdf417/segment.h"

namespace NSZentrova::pdf417 {

inline constexpr int kCodewordModules = 17;

// Where the middle of a codeword row crosses an indicator column: from the column's first edge to its second.
struct ZVPDFRowPosition : Segment {
    int threshold = 0;    // the grey level at which the row reads best there
    int symbolCount = 0;  // readings of its indicator; 0 when it was placed between its neighbours
};
using RowPositions = std::vector<ZVPDFRowPosition>;

// One cell of the grid, with the edges between which it was read.
struct ZVPDFCodeword : Segment {
    int value = kErasure;
    float confidence = 0;  // 10 for a perfect reading in the expected place
};

// What the stages of one detection know about a symbol. Positions are pixels of `image`.
struct PDFContainer {
    const ZVImage& image;
    DecodingSpeed speed;
    Deadline deadline{};  // once it has passed, the stages stop and the detection fails

    int rowCount = 0;
    int columnCount = 0;                         // data columns only
    int checkCount = 0;                          // the error-correction codewords, which come last
    bool inverted = false;                       // light on dark
    const MicroVersion* microVersion = nullptr;  // none for standard PDF417

    RowPositions leftRowPositions;
    RowPositions rightRowPositions;
    std::vector<ZVPDFCodeword> codewords;  // row by row
    ZVQuad corners;                        // from the start of the first row, in the order of reading

    ZVPDFCodeword& Cell(int row, int column) { return codewords[row * columnCount + column]; }
};

// How much work each stage does at a decoding speed.
struct Effort {
    int guardScans;      // scan lines across a start or stop pattern
    int indicatorScans;  // and across a row indicator column
    int rescansPerRow;   // once the number of rows is known
    int thresholdRange;  // how far thresholds of column scans go from mid-grey
    int codewordScans;   // scan lines along each row of codewords
};

constexpr Effort EffortAt(DecodingSpeed speed) {
    switch (speed) {
        case 0: return {5, 20, 2, 32, 3};
        case 1: return {15, 30, 4, 48, 5};
        case 2: return {30, 50, 8, 64, 7};
        case 3: return {60, 100, 16, 128, 9};
        default: return {15, 50, 8, 32, 3};
    }
}

}  // namespace NSZentrova::pdf417
