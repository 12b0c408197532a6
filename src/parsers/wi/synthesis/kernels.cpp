#include "parsers/wi/synthesis/kernels.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace NSZentrova::wi {
namespace {

constexpr std::array kLowPass{1, 2, 1};
constexpr std::array kHighPass{-1, -2, 6, -2, -1};

// Weights along one axis.
struct Profile {
    int first;
    std::span<const int> weights;
};

// Entry j stands at 2j, but on an axis of even length the last one stands alone at the end.
Profile LowProfile(int j, int length) {
    const std::span<const int> filter = kLowPass;
    if (j == 0) return {0, filter.last(2)};
    if (j == (length - 1) / 2) return {2 * j - 1, filter.first(2)};
    if (j == length / 2) return {length - 1, filter.subspan(1, 1)};
    return {2 * j - 1, filter};
}

// Entry k of `count` stands at 2k + 1.
Profile HighProfile(int k, int count) {
    const std::span<const int> filter = kHighPass;
    if (k == 0) return {0, filter.last(4)};
    return {2 * k - 1, k == count - 1 ? filter.first(4) : filter};
}

// Calls `tap` with the position and the weight of every sample of a coefficient's pattern.
template <class Tap>
void ForEachTap(const Band& band, Position p, Tap tap) {
    const Rectangle bounds = band.Bounds();
    const Profile down =
        band.HasHighRows() ? HighProfile(p.row - bounds.top, bounds.Rows()) : LowProfile(p.row, band.level.rows);
    const Profile across = band.HasHighColumns() ? HighProfile(p.column - bounds.left, bounds.Columns())
                                                 : LowProfile(p.column, band.level.columns);
    int row = down.first;
    for (const int rowWeight : down.weights) {
        int column = across.first;
        for (const int columnWeight : across.weights) tap(Position{row, column++}, rowWeight * columnWeight);
        ++row;
    }
}

int GainOf(const Band& band) { return band.index == 2 ? 1 : 2; }

// The two patterns whose centre the format rounds differently from all others.
bool IsAtBottomCorner(const Band& band, Position p) {
    const Rectangle bounds = band.Bounds();
    return band.index == 0 && p.row == (band.level.rows - 1) / 2 &&
           (p.column == bounds.left || p.column == bounds.right - 1);
}

}  // namespace

void WiAddPatternInts(CoefficientPlane& plane, const Band& band, Position position, int32_t value) {
    const int64_t unit = int64_t{value} * GainOf(band);
    ForEachTap(band, position, [&](Position p, int weight) { plane[p] = Wrap(plane[p] + unit * weight); });
}

// The weights 1, 2 and 4 are truncated one by one, and the larger ones are built from those.
void WiAddPatternBytes(BytePlane& plane, const Band& band, Position position, int32_t value) {
    const int64_t unit = (int64_t{value} + 2) * GainOf(band);
    const auto times = [unit](int weight) { return unit * weight / 32; };
    const bool corner = IsAtBottomCorner(band, position);
    ForEachTap(band, position, [&](Position p, int weight) {
        int64_t increment = std::abs(weight) < 6 ? times(weight) : weight / 6 * (times(4) + times(2));
        if (corner && weight == 12) increment = 3 * times(4);
        plane[p] = std::clamp<int64_t>(plane[p] + increment, 0, 255);
    });
}

}  // namespace NSZentrova::wi
