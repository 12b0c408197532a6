#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NSZentrova {

// One byte per module of a matrix symbol: a grey level as sampled, or 1 for ink and 0 for paper once binarised.
// x counts columns from the left and y rows from the top.
class ModuleGrid {
public:
    ModuleGrid() = default;
    ModuleGrid(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * rows) {}

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    uint8_t operator()(int x, int y) const { return cells_[static_cast<size_t>(y) * columns_ + x]; }
    uint8_t& operator()(int x, int y) { return cells_[static_cast<size_t>(y) * columns_ + x]; }
    bool operator==(const ModuleGrid&) const = default;

    void Fill(int left, int top, int width, int height, uint8_t value) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) (*this)(x, y) = value;
    }

    // Ink is below the threshold, or at and above it in a light-on-dark symbol.
    ModuleGrid Binarized(int threshold, bool inverted) const {
        ModuleGrid bits = *this;
        for (uint8_t& cell : bits.cells_) cell = (cell < threshold) != inverted;
        return bits;
    }

    // The mirror image across the main diagonal.
    ModuleGrid Transposed() const {
        ModuleGrid mirrored(rows_, columns_);
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_; ++x) mirrored(y, x) = (*this)(x, y);
        return mirrored;
    }

private:
    int columns_ = 0;
    int rows_ = 0;
    std::vector<uint8_t> cells_;
};

}  // namespace NSZentrova
