// The cells of a DotCode symbol's grid as the grid search examines them.
//
// Grid coordinates are (column, row), each 0 to kGridSide - 1. Dots stand only on cells whose column and row have
// the same parity as their neighbours', so the nearest neighbours of a cell are its four diagonal cells.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "matrix/dots/dots_detector.h"

namespace NSZentrova::dotcode {

inline constexpr int kGridSide = 200;
inline constexpr ZVPointInt kGridCentre{kGridSide / 2, kGridSide / 2};

enum class CellState : uint8_t { kEmpty = 0, kGood = 1, kUnexamined = 255 };

// What was seen at an examined cell.
struct GridCell {
    ZVDot dot;  // the measured dot, or a dot's predicted position and a quality of 0 when none was found
    // Image steps to the neighbour one column right and one row down, and to the one a column left and a row down.
    // The cell two columns right is delta1 - delta2 away, the cell two rows down delta1 + delta2.
    ZVPoint delta1;
    ZVPoint delta2;
};

// A rectangle of cells, its last column and row included.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Empty() const { return Width() < 1 || Height() < 1; }
    bool Contains(ZVPointInt c) const { return c.x >= left && c.x <= right && c.y >= top && c.y <= bottom; }
    void Expand(ZVPointInt c) {
        if (Empty()) {
            *this = {c.x, c.y, c.x, c.y};
            return;
        }
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// Large (a few megabytes), so it lives on the heap and is made once per decode.
class DotGrid {
public:
    DotGrid() : states_(kGridSide * kGridSide, CellState::kUnexamined), cells_(new GridCell[kGridSide * kGridSide]) {}

    static bool Contains(ZVPointInt c) { return c.x >= 0 && c.y >= 0 && c.x < kGridSide && c.y < kGridSide; }

    CellState State(ZVPointInt c) const { return Contains(c) ? states_[Index(c)] : CellState::kUnexamined; }
    bool IsGood(ZVPointInt c) const { return State(c) == CellState::kGood; }
    bool IsExamined(ZVPointInt c) const { return State(c) != CellState::kUnexamined; }
    // Only for cells in the grid.
    const GridCell& Cell(ZVPointInt c) const { return cells_[Index(c)]; }
    GridCell& Cell(ZVPointInt c) { return cells_[Index(c)]; }

    void Mark(ZVPointInt c, CellState state, const GridCell& cell) {
        states_[Index(c)] = state;
        cells_[Index(c)] = cell;
        bounds_.Expand(c);
    }
    // Forgets every cell.
    void Clear() {
        std::ranges::fill(states_, CellState::kUnexamined);
        bounds_ = {};
    }
    // The cells marked since the last Clear.
    const CellRect& Bounds() const { return bounds_; }

private:
    static int Index(ZVPointInt c) { return c.y * kGridSide + c.x; }

    std::vector<CellState> states_;
    std::unique_ptr<GridCell[]> cells_;
    CellRect bounds_;
};

}  // namespace NSZentrova::dotcode
