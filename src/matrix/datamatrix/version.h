#pragma once

#include <span>

namespace NSZentrova::datamatrix {

// One Data Matrix ECC 200 size (ISO/IEC 16022, and ISO/IEC 21471 for the longer rectangles). The symbol is a tiling
// of data regions, each framed by a solid left column and bottom row and an alternating top row and right column.
struct DMVersion {
    int symbolRows;
    int symbolColumns;  // never fewer than the rows
    int regionRows;     // of one data region, without its frame
    int regionColumns;
    int ecCodewords;  // per block
    int blockCount;

    constexpr bool IsSquare() const { return symbolRows == symbolColumns; }
    constexpr int RegionsAcross() const { return symbolColumns / (regionColumns + 2); }
    constexpr int RegionsDown() const { return symbolRows / (regionRows + 2); }
    constexpr int MappingColumns() const { return RegionsAcross() * regionColumns; }
    constexpr int MappingRows() const { return RegionsDown() * regionRows; }
    constexpr int TotalCodewords() const { return MappingColumns() * MappingRows() / 8; }
    constexpr int DataCodewords() const { return TotalCodewords() - ecCodewords * blockCount; }
};

std::span<const DMVersion> AllVersions();

// The size nearest to the module counts of two adjacent sides, in either order, each off by at most `tolerance`.
// Points into a constant table, or is null.
const DMVersion* VersionForDimensions(int a, int b, int tolerance);

}  // namespace NSZentrova::datamatrix
