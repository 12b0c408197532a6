// A vector kernel that sums an edge image over square cells.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "imaging/kernels/kernels.h"

namespace NSZentrova::ZVImageProcessing_SW_SIMD {

inline constexpr int kCellSide = 8;  // pixels

// Up to eight figures for each angle bin, which a cell sums weighted by magnitude.
using AngleBinFigures = std::array<std::array<float, 8>, kAngleBins>;

struct CellSums {
    std::array<float, 8> figures{};  // the sums of figures[angle] * magnitude
    int edgePixels = 0;              // those with a magnitude above 0
};

// Sums the cells of a band of kCellSide rows, one cell of kCellSide columns for each of `cells`, from the first
// column on. Only every other row is read, from the band's first. A cell's terms are added in reading order, with no
// fused multiply-add, so that every instruction set makes the same sums. Unchecked: each angle must be a bin.
void SumEdgeCells(const uint8_t* angles, const uint8_t* magnitudes, std::ptrdiff_t stride,
                  const AngleBinFigures& figures, std::span<CellSums> cells);

}  // namespace NSZentrova::ZVImageProcessing_SW_SIMD
