/*
 * Holds the whole-plane steps that turn a coarse picture into the next finer one. The low band is
 * read and dequantised first, then enlarged by averaging neighbouring samples, either in
 * coefficient units or, for the last level of a fused picture, in clamped grey levels. The colour
 * transforms work in place on three planes of equal size, and SpreadOverColours applies the same
 * mix to a single detail. Rounding differs from step to step and is part of the result.
 */
#include "parsers/wi/synthesis/stages.h"

#include <algorithm>

namespace NSZentrova::wi {
namespace {

using Colours = std::array<int64_t, 3>;

// The one, two or four samples of a low band that a position of its level lies on or between.
Rectangle SourcesOf(Position p, Size size) {
    // Along a length of 10, position 4 lies on entry 2, position 3 between entries 1 and 2, and
    // position 9 on entry 5 alone.
    const auto first = [](int i, int length) { return i == length - 1 ? length / 2 : i / 2; };
    return {first(p.row, size.rows), first(p.column, size.columns), (p.row + 1) / 2 + 1, (p.column + 1) / 2 + 1};
}

// `combine` gets a position, the sum of its sources and their number.
template <class Value, class Combine>
Plane<Value> Enlarge(const Plane<Value>& low, Size size, Combine combine) {
    Plane<Value> level(size);
    Rectangle::Of(size).ForEach([&](Position p) {
        const Rectangle sources = SourcesOf(p, size);
        int64_t sum = 0;
        sources.ForEach([&](Position source) { sum += low[source]; });
        level[p] = static_cast<Value>(combine(p, sum, sources.Area()));
    });
    return level;
}

bool RoundsTowardZero(Position p, Size size) {
    if (size.rows % 2 == 0 && p.row == size.rows - 1) return true;
    const int lastEvenRow = (size.rows - 1) / 2 * 2;
    return size.columns % 2 == 0 && p == Position{lastEvenRow, size.columns - 1};
}

template <class Matrix>
void Transform(std::span<CoefficientPlane> planes, Matrix matrix) {
    Rectangle::Of(planes[0].size()).ForEach([&](Position p) {
        // All three results are computed before any plane is overwritten.
        const Colours colours = matrix(planes[0][p], planes[1][p], planes[2][p]);
        for (std::size_t i = 0; i < colours.size(); ++i) planes[i][p] = Wrap(colours[i]);
    });
}

}  // namespace

CoefficientPlane WiDecodeLowBand(WiBitReader& reader, Size size, int stepValue, int component) {
    // Five bits allow widths up to 31, the most that ReadBits takes. With a width of 0 every
    // offset is 0.
    const int width = reader.ReadBits(5);
    const int64_t centre = reader.ReadBits(width);
    const int64_t halfStep = stepValue * 32;
    CoefficientPlane plane(size);
    Rectangle::Of(size).ForEach([&](Position p) {
        const int64_t offset = reader.ReadBits(width) - centre;
        const bool isZero = offset == 0 && component > 0;
        // With a stepValue of 16 the half step is 512, so offsets 3 and -3 give 3584 and -3584. An
        // offset of 0 still gives 512 in the first component.
        if (!isZero) plane[p] = Wrap((2 * offset + (offset < 0 ? -1 : 1)) * halfStep);
    });
    return plane;
}

// Half the mean, since the finer level has half the units.
CoefficientPlane WiUpsampleLevel(const CoefficientPlane& low, Size size) {
    return Enlarge(low, size, [size](Position p, int64_t sum, int count) {
        // The shift is 1, 2 or 3 for 1, 2 or 4 sources, which divides by 2 * count. It rounds down
        // where the division truncates: a sum of -4 from one source gives -2 by shift and -1 by
        // division.
        const int shift = count / 2 + 1;
        return RoundsTowardZero(p, size) ? (sum + count) / (2 * count) : (sum + count) >> shift;
    });
}

BytePlane WiPlaneToPixels(const CoefficientPlane& low, Size size) {
    BytePlane greys(low.size());
    Rectangle::Of(low.size()).ForEach([&](Position p) {
        // Rounding and clamping come before the averaging, which then truncates: greys 10 and 13
        // give 11.
        greys[p] = std::clamp<int64_t>((int64_t{low[p]} + 32) >> 6, 0, 255);
    });
    return Enlarge(greys, size, [](Position, int64_t sum, int count) { return sum / count; });
}

CoefficientPlane WiSharpenPlane(const CoefficientPlane& source) {
    CoefficientPlane sharp = source;
    Rectangle{1, 1, source.size().rows - 1, source.size().columns - 1}.ForEach([&](Position p) {
        const auto at = [&](int down, int across) -> int64_t { return source[{p.row + down, p.column + across}]; };
        // Neighbours come from the unsharpened source. The weights sum to 8, so flat areas keep
        // their value, while 80 among 40s becomes 100. Border samples are only copied.
        sharp[p] = Wrap((12 * at(0, 0) - at(-1, 0) - at(1, 0) - at(0, -1) - at(0, 1)) >> 3);
    });
    return sharp;
}

void WiBaseColourTransform(std::span<CoefficientPlane> planes) {
    Transform(planes, [](int64_t y, int64_t u, int64_t v) {
        return Colours{y + u + 5 * v / 8, y - u / 4 - 5 * v / 8, y - u + 7 * v / 4};
    });
}

void LateColourTransform(std::span<CoefficientPlane> planes) {
    Transform(planes, [](int64_t y, int64_t u, int64_t v) {
        // The two terms truncate separately, so a v of 7 gives 3 here but 4 in
        // WiBaseColourTransform.
        const int64_t fiveEighths = v / 8 + v / 2;
        return Colours{y + u + fiveEighths, y - u / 4 - fiveEighths, y - u + v / 2 + 2 * fiveEighths};
    });
}

std::array<int32_t, 3> SpreadOverColours(int component, int32_t value) {
    const int64_t v = value;
    if (component == 0) return {value, value, value};
    if (component == 1) return {Wrap(2 * v), Wrap(-(v / 2)), Wrap(-2 * v)};
    // Chrominance details count double: a value of 8 gives 10, -10 and 28, twice the factors 5/8,
    // -5/8 and 7/4.
    return {Wrap(v + v / 4), Wrap(-(v + v / 4)), Wrap(4 * v - v / 2)};
}

}  // namespace NSZentrova::wi
