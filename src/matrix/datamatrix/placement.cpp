/*
 * Reads the codewords out of a sampled symbol in the order in which Data Matrix places them. Run
 * steps an anchor through the mapping matrix in alternating diagonal sweeps; ReadRegular gathers
 * eight modules at an anchor, and ReadCorner gathers a split shape before certain sweeps. Both
 * mark the modules they take in visited_, which keeps a later anchor from reading them again. The
 * grid must be upright and have the dimensions of the version, from which the positions are
 * computed.
 */
#include "matrix/datamatrix/placement.h"

#include <array>

namespace NSZentrova::datamatrix {
namespace {

struct BitPos {
    int row;
    int column;
};

// The modules of one codeword, most significant bit first.
using Shape = std::array<BitPos, 8>;

// Relative to the shape's last module.
constexpr Shape kRegularShape{{{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}}};

// Negative coordinates count from the far side.
constexpr std::array<Shape, 4> kCornerShapes{{
    {{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
    {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}},
    {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
    {{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}},
}};

// Sweeps diagonally up and down the mapping matrix: the data regions pushed together without their frames.
class PlacementWalk {
public:
    PlacementWalk(const ModuleGrid& bits, const DMVersion& version)
        : bits_(bits),
          version_(version),
          rows_(version.MappingRows()),
          columns_(version.MappingColumns()),
          visited_(columns_, rows_) {
        codewords_.reserve(version.TotalCodewords());
    }

    std::vector<uint8_t> Run() && {
        int row = 4;
        int column = 0;
        // Row and column of an anchor add up to a multiple of four. In an 8 by 8 matrix the first
        // sweep reads at (4, 0), (2, 2) and (0, 4); the next starts outside at (-1, 9) and reads
        // at (1, 7), (3, 5), (5, 3) and (7, 1).
        while (row < rows_ || column < columns_) {
            if (const Shape* corner = CornerShapeAt(row, column)) ReadCorner(*corner);
            do {
                ReadRegular(row, column);
                row -= 2;
                column += 2;
            } while (row >= 0 && column < columns_);
            row += 1;
            column += 3;
            do {
                ReadRegular(row, column);
                row += 2;
                column -= 2;
            } while (row < rows_ && column >= 0);
            row += 3;
            column += 1;
        }
        return std::move(codewords_);
    }

private:
    const Shape* CornerShapeAt(int row, int column) const {
        if (row == rows_ && column == 0) return kCornerShapes.data();
        if (row == rows_ - 2 && column == 0 && columns_ % 4 != 0) return &kCornerShapes[1];
        if (row == rows_ - 2 && column == 0 && columns_ % 8 == 4) return &kCornerShapes[2];
        if (row == rows_ + 4 && column == 2 && columns_ % 8 == 0) return &kCornerShapes[3];
        return nullptr;
    }

    void ReadCorner(const Shape& shape) {
        codewords_.push_back(0);
        for (const BitPos bit : shape) ReadBit({(bit.row + rows_) % rows_, (bit.column + columns_) % columns_});
    }

    void ReadRegular(int row, int column) {
        // Sweeps may start outside the matrix, so such anchors are passed over without adding a
        // codeword.
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || visited_(column, row) != 0) return;
        codewords_.push_back(0);
        for (const BitPos bit : kRegularShape) ReadBit(Wrapped({row + bit.row, column + bit.column}));
    }

    BitPos Wrapped(BitPos bit) const {
        // With 10 rows, (-1, 2) becomes (9, 0), as the column moves by 4 - 14 % 8 = -2. The column
        // is tested on the result.
        if (bit.row < 0) bit = {bit.row + rows_, bit.column + 4 - (rows_ + 4) % 8};
        if (bit.column < 0) bit = {bit.row + 4 - (columns_ + 4) % 8, bit.column + columns_};
        if (bit.row >= rows_) bit.row -= rows_;  // only in some of the long rectangles
        return bit;
    }

    void ReadBit(BitPos bit) {
        visited_(bit.column, bit.row) = 1;
        // Each region further left adds two frame modules. With regions of 14 columns, column 14
        // opens the second region and lies at x = 14 + 1 + 2 = 17.
        const int x = bit.column + 1 + 2 * (bit.column / version_.regionColumns);
        const int y = bit.row + 1 + 2 * (bit.row / version_.regionRows);
        codewords_.back() = static_cast<uint8_t>(codewords_.back() << 1 | bits_(x, y));
    }

    const ModuleGrid& bits_;
    const DMVersion& version_;
    // Both counts must stay declared before visited_, which is constructed from them.
    int rows_;
    int columns_;
    ModuleGrid visited_;
    std::vector<uint8_t> codewords_;
};

}  // namespace

std::vector<uint8_t> GetCodewords(const ModuleGrid& bits, const DMVersion& version) {
    return PlacementWalk(bits, version).Run();
}

}  // namespace NSZentrova::datamatrix
