// The hexagonal grid of a MaxiCode symbol and the place of every codeword bit in it.
//
// Module frame: the origin is the centre of the bull's-eye, the unit is the module pitch along a row, x runs along the
// rows (to the right when the symbol is upright) and y down across them. The 33 rows are numbered from the top; even
// rows have 30 cells, odd rows 29, shifted half a module to the right.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "foundation/point.h"

namespace NSZentrova::maxicode {

constexpr int kRows = 33;
constexpr int kColumns = 30;
constexpr int kCodewords = 144;
constexpr int kBits = 6 * kCodewords;
constexpr int kCells = 17 * kColumns + 16 * (kColumns - 1);

// The distance between rows, √3/2 modules.
constexpr float kRowPitch = 0.8660254f;

constexpr int ColumnsInRow(int row) { return kColumns - row % 2; }
constexpr bool IsCell(ZVPointInt cell) {
    return cell.y >= 0 && cell.y < kRows && cell.x >= 0 && cell.x < ColumnsInRow(cell.y);
}

// The centre of cell (column, row) in the module frame. That of (14, 16) is the centre of the bull's-eye.
constexpr ZVPoint CellCentre(ZVPointInt cell) {
    return {static_cast<float>(cell.x) - 14 + 0.5f * static_cast<float>(cell.y % 2),
            static_cast<float>(cell.y - 16) * kRowPitch};
}

// What a cell of the map holds when it is not a bit number from 0 to kBits - 1.
enum CellContent : int16_t {
    kLightOrientation = -1,
    kDarkOrientation = -2,  // also the two dark modules at the top right
    kNoModule = -3,         // the bull's-eye and its quiet ring, and the slot past the end of an odd row
};

// Indexed by row and column. A data module carries the bit of weight 2^(5 - n % 6) of codeword n / 6.
using ModuleMap = std::array<std::array<int16_t, kColumns>, kRows>;
inline constexpr ModuleMap kModuleMap{{
#include "matrix/maxicode/module_map.inc"
}};

// The cell (column, row) of each bit number.
inline constexpr std::array<ZVPointInt, kBits> kBitCells = [] {
    std::array<ZVPointInt, kBits> cells;
    cells.fill({-1, -1});
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (const int bit = kModuleMap[row][column]; bit >= 0) cells[bit] = {column, row};
    return cells;
}();
static_assert(std::ranges::none_of(kBitCells, [](ZVPointInt cell) { return cell.x < 0; }), "a bit has no module");

}  // namespace NSZentrova::maxicode
