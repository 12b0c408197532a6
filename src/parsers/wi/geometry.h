// Where the coefficients of a wavelet decomposition lie.
//
// Level 0 has the size of the picture. The top left of a level, its low band, is the next coarser level; the rest is
// three bands of detail coefficients:
//
//     low band | band 0
//     ---------+--------
//      band 1  | band 2
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace NSZentrova::wi {

struct Position {
    int row = 0;
    int column = 0;

    bool operator==(const Position&) const = default;
};

struct Size {
    int rows = 0;
    int columns = 0;

    int64_t Area() const { return int64_t{rows} * columns; }

    // A low band holds every second sample and both ends of an axis, so it is a little more than half as long.
    Size AtLevel(int level) const {
        const auto extent = [level](int n) { return n < 2 ? n : ((n - 2) >> level) + 2; };
        return {extent(rows), extent(columns)};
    }
    Size LowBand() const { return AtLevel(1); }

    // A picture is decomposed for as long as both sides have ten samples.
    int LevelCount() const {
        int levels = 0;
        while (std::min(AtLevel(levels).rows, AtLevel(levels).columns) >= 10) ++levels;
        return levels;
    }
};

enum Quadrant { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// `bottom` and `right` are exclusive.
struct Rectangle {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    static Rectangle Of(Size size) { return {0, 0, size.rows, size.columns}; }

    int Rows() const { return bottom - top; }
    int Columns() const { return right - left; }
    int Area() const { return Rows() * Columns(); }

    bool CanSplit() const { return Rows() >= 3 && Columns() >= 3; }
    // Indexed by Quadrant.
    std::array<Rectangle, 4> Split() const {
        const int row = top + Rows() / 2;
        const int column = left + Columns() / 2;
        return {{{top, left, row, column},
                 {top, column, row, right},
                 {row, left, bottom, column},
                 {row, column, bottom, right}}};
    }

    // Row by row, each from the left.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column) visit(Position{row, column});
    }
};

// One detail band of one level.
struct Band {
    Size level;
    int index = 0;

    static std::array<Band, 3> AllOf(Size level) { return {{{level, 0}, {level, 1}, {level, 2}}}; }

    bool HasHighRows() const { return index != 0; }
    bool HasHighColumns() const { return index != 1; }

    Rectangle Bounds() const {
        const Size low = level.LowBand();
        return {HasHighRows() ? low.rows : 0, HasHighColumns() ? low.columns : 0, HasHighRows() ? level.rows : low.rows,
                HasHighColumns() ? level.columns : low.columns};
    }

    Band Coarser() const { return {level.LowBand(), index}; }

    // The coefficient of the coarser band that covers the same part of the picture.
    Position ParentOf(Position child) const {
        const auto high = [](int i, int extent) {
            const int offset = extent % 4 < 2 ? 1 : 2;
            return std::min((i + offset) / 2, extent / 2);
        };
        return {HasHighRows() ? high(child.row, level.rows) : child.row / 2,
                HasHighColumns() ? high(child.column, level.columns) : child.column / 2};
    }
};

// One value for every position of a level.
template <class Value>
class Plane {
public:
    explicit Plane(Size size, Value value = {}) : size_(size), values_(size.Area(), value) {}

    Size size() const { return size_; }
    Value& operator[](Position p) { return values_[p.row * size_.columns + p.column]; }
    Value operator[](Position p) const { return values_[p.row * size_.columns + p.column]; }

    int Count(const Rectangle& area, Value value) const {
        int count = 0;
        area.ForEach([&](Position p) { count += (*this)[p] == value; });
        return count;
    }

private:
    Size size_;
    std::vector<Value> values_;
};

}  // namespace NSZentrova::wi
