// The inverse wavelet transform, sample by sample and without regard to speed.
#include <algorithm>
#include <cmath>

#include "parsers/wi/picture_writer.h"

namespace NSZentrova::wi {
namespace {

using Planes = std::vector<Plane<int>>;

// What entry `i` of an axis of `n` samples, low entries first, gives to sample `x`.
int Weight(int i, int x, int n) {
    // An even axis has one low entry more than its even samples need. That last entry feeds the
    // last sample alone, with weight 2, and no other entry reaches this sample.
    const int low = (n + 2) / 2;
    const bool loneEnd = n % 2 == 0 && x == n - 1;
    if (n % 2 == 0 && i == low - 1) return loneEnd ? 2 : 0;
    if (loneEnd) return 0;
    if (i < low) return std::max(0, 2 - std::abs(x - 2 * i));
    // High entry k is centred on sample 2k + 1. On five samples the first one, entry 3, gives -2,
    // 6, -2, -1, 0.
    const int distance = std::abs(x - (2 * (i - low) + 1));
    return distance == 0 ? 6 : distance == 1 ? -2 : distance == 2 ? -1 : 0;
}

std::vector<int> Sources(int x, int n) {
    if (n % 2 == 0 && x == n - 1) return {n / 2};
    // The braces make a list of one element here, not a vector of that size.
    return x % 2 == 0 ? std::vector{x / 2} : std::vector{x / 2, x / 2 + 1};
}

Plane<int> Enlarged(const Plane<int>& low, Size size) {
    const int n = size.rows;
    const int m = size.columns;
    Plane<int> plane(size);
    Rectangle::Of(size).ForEach([&](Position p) {
        double sum = 0;
        int count = 0;
        for (const int row : Sources(p.row, n))
            for (const int column : Sources(p.column, m)) sum += low[{row, column}], ++count;
        // Only negative values that are not whole show the difference: a lone source of -4 gives
        // (-4 + 1) / 2 = -1.5, which becomes -1 here and -2 elsewhere.
        const bool truncates = (n % 2 == 0 && p.row == n - 1) ||
                               (m % 2 == 0 && p.column == m - 1 && p.row == (n % 2 == 1 ? n - 1 : n - 2));
        const double value = (sum + count) / (2 * count);
        plane[p] = static_cast<int>(truncates ? value : std::floor(value));
    });
    return plane;
}

Plane<int> Sharpened(const Plane<int>& s) {
    Plane<int> plane = s;
    for (int r = 1; r + 1 < s.size().rows; ++r)
        for (int c = 1; c + 1 < s.size().columns; ++c)
            plane[{r, c}] = (12 * s[{r, c}] - s[{r - 1, c}] - s[{r + 1, c}] - s[{r, c - 1}] - s[{r, c + 1}]) >> 3;
    return plane;
}

void Add(const Detail& detail, const CodingParameters& coding, int level, Planes& planes) {
    const int s = coding.stepValue;
    // The first g indices take fine steps of width f, the others full steps. A step of 40 with
    // countA 3 gives 5, 15, 25, 35 and then 20, 60, 100. The maximum keeps f from being 0 for tiny
    // steps.
    const int f = std::max(1, s / (coding.countA + 1));
    const int g = coding.countA > 0 ? s / f : 0;
    int v = detail.index < g ? detail.index * f + f / 2 : (detail.index - g) * s + s / 2;
    // The level counts from the finest one decoded. The gain precedes the sign so that both signs
    // round alike.
    if (level < 2) v += v * coding.countC / 8;
    if (detail.negative) v = -v;
    // The row is the detail's component, the column the plane it goes to. The colour rows hold
    // twice the factors of ToColours, which itself sees only the low bands.
    const int shares[3][3] = {{v, v, v}, {2 * v, -(v / 2), -2 * v}, {v + v / 4, -(v + v / 4), 4 * v - v / 2}};

    const Size size = planes[0].size();
    for (int row = 0; row < size.rows; ++row) {
        const int down = Weight(detail.position.row, row, size.rows) * (detail.band == 2 ? 1 : 2);
        for (int column = 0; column < size.columns && down != 0; ++column)
            for (int i = 0; i < coding.components; ++i)
                planes[i][{row, column}] +=
                    shares[detail.component][i] * down * Weight(detail.position.column, column, size.columns);
    }
}

void ToColours(Planes& planes) {
    Rectangle::Of(planes[0].size()).ForEach([&](Position p) {
        // All three are read first, because the planes are overwritten in place.
        const int y = planes[0][p];
        const int u = planes[1][p];
        const int v = planes[2][p];
        planes[0][p] = y + u + 5 * v / 8;
        planes[1][p] = y + -5 * v / 8 - u / 4;
        planes[2][p] = y - u + 7 * v / 4;
    });
}

}  // namespace

std::vector<uint8_t> Synthesise(const InventedPicture& picture, bool sharpen, int reduction) {
    Planes planes = picture.lowBands;
    if (picture.coding.IsColour()) ToColours(planes);
    for (int level = picture.size.LevelCount() - 1; level >= reduction; --level) {
        for (std::size_t i = 0; i < planes.size(); ++i) {
            // Sharpening applies to the input of the last enlargement only, and under scheme 0 to
            // the first plane only.
            if (sharpen && level == reduction && (i == 0 || picture.coding.scheme != 0))
                planes[i] = Sharpened(planes[i]);
            planes[i] = Enlarged(planes[i], picture.size.AtLevel(level));
        }
        // A detail of one component changes all planes, so this waits until each of them has its
        // new size.
        for (const Detail& detail : picture.details)
            if (detail.level == level) Add(detail, picture.coding, level - reduction, planes);
    }
    std::vector<uint8_t> samples;
    Rectangle::Of(planes[0].size()).ForEach([&](Position p) {
        // Samples are in units of 1/32. Each level left out would have halved them once more,
        // hence the larger shift with a reduction.
        for (const Plane<int>& plane : planes)
            samples.push_back(std::clamp(reduction > 0 ? plane[p] >> (5 + reduction) : (plane[p] + 16) / 32, 0, 255));
    });
    return samples;
}

}  // namespace NSZentrova::wi
