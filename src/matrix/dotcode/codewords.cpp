#include "matrix/dotcode/codewords.h"

#include <algorithm>
#include <array>

#include "ecc/prime_field_correctors.h"

namespace NSZentrova::dotcode {
namespace {

// The nine-bit pattern of each codeword value; each has five dots.
constexpr std::array<int, 113> kPatterns{
    341, 171, 173, 181, 213, 342, 346, 362, 426, 174, 182, 186, 214, 218, 234, 299, 301, 309, 331, 333, 339, 345, 357,
    361, 405, 421, 425, 87,  91,  93,  107, 109, 117, 151, 155, 157, 167, 179, 185, 203, 205, 211, 217, 229, 233, 302,
    310, 314, 334, 348, 358, 364, 370, 372, 406, 410, 422, 428, 434, 436, 458, 466, 468, 94,  110, 118, 122, 158, 188,
    206, 220, 230, 236, 242, 244, 279, 283, 285, 295, 307, 313, 327, 355, 369, 395, 397, 403, 409, 419, 433, 453, 457,
    465, 47,  55,  59,  61,  79,  103, 115, 121, 143, 199, 227, 241, 286, 316, 376, 398, 412, 440, 454, 460};

constexpr std::array<int, 512> kValueOfPattern = [] {
    std::array<int, 512> values{};
    values.fill(-1);
    for (int value = 0; value < std::ssize(kPatterns); ++value) values[kPatterns[value]] = value;
    return values;
}();

constexpr int kValues = 113;
constexpr std::array kMaskWeights{0, 3, 7, 17};

// The order in which the cells of a symbol are read: line after line from `start`, every other position along each,
// and at the end the six corner cells that the lines leave out.
struct Placement {
    ZVPointInt start;
    ZVPointInt lineStep;
    ZVPointInt positionStep;
    int lines;
    int positions;
    std::array<ZVPointInt, 6> corners;

    // The same symbol seen in a mirror.
    Placement Mirrored() const {
        const auto& c = corners;
        return {c[4], lineStep * -1, positionStep, lines, positions, {c[1], c[0], c[3], c[2], c[5], c[4]}};
    }
};

// The symbol is wider than tall by an odd number of columns, or the other way round; the corners that lie off the
// lattice tell which way up it is.
std::optional<Placement> PlacementOf(const DotGrid& grid, const CellRect& box) {
    constexpr int kSmallestSide = 5;
    const int w = box.Width();
    const int h = box.Height();
    if (w < kSmallestSide || h < kSmallestSide || (w % 2 == 1) == (h % 2 == 1)) return std::nullopt;
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    if (w % 2 == 1) {
        if (!grid.IsExamined({l, t}) && !grid.IsExamined({r, t}))
            return Placement{{r, b}, {-1, 0}, {0, -1},
                             w,      h,       {{{l, t + 1}, {r, t + 1}, {l + 1, t}, {r - 1, t}, {l, b}, {r, b}}}};
        return Placement{{l, t}, {1, 0}, {0, 1},
                         w,      h,      {{{r, b - 1}, {l, b - 1}, {r - 1, b}, {l + 1, b}, {r, t}, {l, t}}}};
    }
    if (!grid.IsExamined({l, t}) && !grid.IsExamined({l, b}))
        return Placement{{r, t}, {0, 1}, {-1, 0},
                         h,      w,      {{{l + 1, b}, {l + 1, t}, {l, b - 1}, {l, t + 1}, {r, b}, {r, t}}}};
    return Placement{{l, b}, {0, -1}, {1, 0}, h, w, {{{r - 1, t}, {r - 1, b}, {r, t + 1}, {r, b - 1}, {l, t}, {l, b}}}};
}

// The mask value and the codeword values in symbol order, -1 for a pattern that is none.
std::vector<int> Read(const DotGrid& grid, const Placement& placement) {
    constexpr int kMaskBits = 2;
    constexpr int kPatternBits = 9;
    std::vector<bool> bits;
    const int last = placement.lines - 1;
    for (int line = 0; line <= last; ++line) {
        const bool end = line == 0 || line == last;
        const bool nextToEnd = line == 1 || line == last - 1;
        const int first = end ? 2 : line % 2;
        const int final = placement.positions - 2 + line % 2 - (end ? 2 : 0) - (nextToEnd ? 2 : 0);
        const ZVPointInt origin = placement.start + placement.lineStep * line;
        for (int position = first; position <= final; position += 2)
            bits.push_back(grid.IsGood(origin + placement.positionStep * position));
    }
    for (size_t k = 0; k < placement.corners.size(); ++k) {
        const bool completesPattern = (std::ssize(bits) - kMaskBits) % kPatternBits == kPatternBits - 1;
        if (k + 1 < placement.corners.size() || completesPattern) bits.push_back(grid.IsGood(placement.corners[k]));
    }
    if (std::ssize(bits) < kMaskBits) return {};

    std::vector<int> values{bits[0] * 2 + bits[1]};
    for (size_t start = kMaskBits; start + kPatternBits <= bits.size(); start += kPatternBits) {
        int pattern = 0;
        for (size_t k = start; k < start + kPatternBits; ++k) pattern = pattern * 2 + bits[k];
        values.push_back(GetCodewordIndex(pattern));
    }
    // A symbol never holds a multiple of three values, so the last is what the padding of the corners made.
    if (values.size() % 3 == 0) values.pop_back();
    return values;
}

}  // namespace

int GetCodewordIndex(int pattern) { return pattern >= 0 && pattern < 512 ? kValueOfPattern[pattern] : -1; }

std::vector<int> GetCodewordsFromBoundary(const DotGrid& grid, const CellRect& box) {
    const auto placement = PlacementOf(grid, box);
    if (!placement) return {};
    std::vector<int> values = Read(grid, *placement);
    std::vector<int> mirrored = Read(grid, placement->Mirrored());
    if (std::ranges::count(mirrored, -1) < std::ranges::count(values, -1)) values = std::move(mirrored);
    if (values.empty() || !DotcodeErrorCorrection::Correct(values)) return {};

    const int n = static_cast<int>(values.size());
    const int dataCount = n - n / 3 - 3;
    if (dataCount <= 0 || values[0] < 0 || values[0] >= std::ssize(kMaskWeights)) return {};
    const int weight = kMaskWeights[values[0]];
    std::vector<int> data(dataCount);
    for (int i = 0; i < dataCount; ++i) data[i] = ((values[i + 1] - weight * i) % kValues + kValues) % kValues;
    return data;
}

}  // namespace NSZentrova::dotcode
