/*
 * Extracts the format word and the codewords from a grid of dark and light modules. The version
 * alone decides which modules carry data: BuildFunctionPattern marks the others, WalkDataModules
 * lists the rest in reading order, and DataModules keeps that list for later symbols.
 * ReadCodewords follows the list and undoes the mask, so the format must have been read before it.
 * The kept lists are the only state shared between calls.
 */
#include "matrix/qr/placement.h"

#include <array>
#include <mutex>
#include <type_traits>

namespace NSZentrova::qr {
namespace {

constexpr int kFormatLine = 8;

// Rows and columns count from 0 and the divisions are whole. Under mask 4, row 3 and column 5 give
// 1 + 1, which is even, so the module is inverted.
constexpr bool IsMasked(int mask, int row, int column) {
    const int sum = row + column;
    const int product = row * column;
    switch (mask) {
        case 0: return sum % 2 == 0;
        case 1: return row % 2 == 0;
        case 2: return column % 3 == 0;
        case 3: return sum % 3 == 0;
        case 4: return (row / 2 + column / 3) % 2 == 0;
        case 5: return product % 6 == 0;
        // Adding the whole product instead of its remainder by 2 leaves the parity unchanged: for
        // row 1 and column 5, 5 + 2 is odd and the module is not inverted.
        case 6: return (product + product % 3) % 2 == 0;
        default: return (sum + product % 3) % 2 == 0;
    }
}

// Calls `read` with the mask as a constant, so that the test of each module compiles to its own arithmetic.
template <typename Read>
void WithMask(int mask, Read read) {
    switch (mask) {
        case 0: return read(std::integral_constant<int, 0>{});
        case 1: return read(std::integral_constant<int, 1>{});
        case 2: return read(std::integral_constant<int, 2>{});
        case 3: return read(std::integral_constant<int, 3>{});
        case 4: return read(std::integral_constant<int, 4>{});
        case 5: return read(std::integral_constant<int, 5>{});
        case 6: return read(std::integral_constant<int, 6>{});
        default: return read(std::integral_constant<int, 7>{});
    }
}

// Micro symbols have their timing patterns along the top and left edges.
int TimingLineOf(const Version& version) { return version.IsMicro() ? 0 : kTimingLine; }

// 1 for every module that carries no data.
ModuleGrid BuildFunctionPattern(const Version& version) {
    const int dimension = version.Dimension();
    ModuleGrid pattern(dimension, dimension);
    const auto markWithMirrorImage = [&](int along, int across, int length, int depth) {
        pattern.Fill(along, across, length, depth, 1);
        pattern.Fill(across, along, depth, length, 1);
    };
    // The near finder, its border and the format word around it, in both kinds of symbol.
    pattern.Fill(0, 0, kFormatLine + 1, kFormatLine + 1, 1);
    markWithMirrorImage(0, TimingLineOf(version), dimension, 1);
    if (version.IsMicro()) return pattern;

    // The far finders with their borders and the second format word. The fixed dark module at
    // column 8 beside the bottom-left finder is covered as well.
    markWithMirrorImage(dimension - kFormatLine, 0, kFormatLine, kFormatLine + 1);
    if (version.versionNumber >= kFirstVersionWithVersionBlocks) markWithMirrorImage(dimension - 11, 0, 3, 6);
    const auto& centers = version.alignmentPatternCenters;
    // Patterns that lie across a timing line overlap modules already marked, which does no harm as
    // marking only sets 1.
    for (int row = 0; row < version.alignmentPatternCount; ++row)
        for (int column = 0; column < version.alignmentPatternCount; ++column)
            if (!version.IsFinderCrossing(column, row)) pattern.Fill(centers[column] - 2, centers[row] - 2, 5, 5, 1);
    return pattern;
}

// Where a module that carries data lies.
struct DataModule {
    // A byte is enough, since the largest side is 177.
    uint8_t x = 0;
    uint8_t y = 0;
};

// The data modules in reading order: upwards and downwards in pairs of columns from the right, stepping over the
// vertical timing pattern.
std::vector<DataModule> WalkDataModules(const Version& version) {
    const int dimension = version.Dimension();
    const ModuleGrid functionPattern = BuildFunctionPattern(version);
    std::vector<DataModule> modules;
    const auto visit = [&](int x, int y) {
        if (functionPattern(x, y) == 0) modules.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
    };
    bool upwards = true;
    for (int right = dimension - 1; right > 0; right -= 2, upwards = !upwards) {
        // In a symbol of 21 the pairs begin at 20, 18 and so on down to 8, then at 5, 3 and 1. In
        // a Micro symbol the timing column is 0, which the loop never reaches.
        if (right == TimingLineOf(version)) --right;
        for (int i = 0; i < dimension; ++i) {
            const int y = upwards ? dimension - 1 - i : i;
            visit(right, y);
            visit(right - 1, y);
        }
    }
    return modules;
}

// Every symbol of a version places its data alike, and a frame may read many grids of one version, so each version's
// walk is made once, when it is first read.
const std::vector<DataModule>& DataModules(const Version& version) {
    static std::array<std::once_flag, kVersionM4> made;
    static std::array<std::vector<DataModule>, kVersionM4> walks;
    const size_t index = version.versionNumber - 1;
    // Other threads wait here until the list is complete. The arrays never change size, so the
    // reference returned stays valid. A version number outside the table makes `at` throw.
    std::call_once(made.at(index), [&] { walks[index] = WalkDataModules(version); });
    return walks[index];
}

// Along the format row to its corner, then up the format column, stepping over the timing patterns.
uint32_t ReadFormatAroundFinder(const ModuleGrid& bits, int timingLine) {
    uint32_t word = 0;
    // Seven bits from the row and eight from the column make 15, the first one highest. The corner
    // module is read with the column only. Modules must be 0 or 1, as each is joined in as a bit.
    for (int x = 0; x < kFormatLine; ++x)
        if (x != timingLine) word = word << 1 | bits(x, kFormatLine);
    for (int y = kFormatLine; y >= 0; --y)
        if (y != timingLine) word = word << 1 | bits(kFormatLine, y);
    return word;
}

uint32_t ReadFormatBesideFarFinders(const ModuleGrid& bits) {
    const int dimension = bits.Rows();
    uint32_t word = 0;
    // Stops at seven modules, short of the fixed dark one, and keeps the bit order of the copy
    // around the near finder.
    for (int y = dimension - 1; y >= dimension - 7; --y) word = word << 1 | bits(kFormatLine, y);
    for (int x = dimension - 8; x < dimension; ++x) word = word << 1 | bits(x, kFormatLine);
    return word;
}

// -1 for a version without one.
int HalfCodewordIndex(const Version& version, ErrorCorrectionLevel level) {
    if (!version.HasHalfCodeword()) return -1;
    // The last data codeword, which works because Micro symbols have one block: M1 has 5
    // codewords, 2 of them for correction, which gives index 2.
    return version.totalCodewords - version.Blocks(level).ecCodewordsPerBlock - 1;
}

}  // namespace

bool VersionBlocksAgree(const ModuleGrid& bits, const Version& version) {
    if (version.IsMicro() || version.versionNumber < kFirstVersionWithVersionBlocks) return true;
    const auto isInk = [&](int x, int y) { return bits(x, y) != 0; };
    // Compares addresses, so `version` must be the entry of the version table and not a copy.
    return ReadVersionBlock(version.Dimension(), false, isInk) == &version ||
           ReadVersionBlock(version.Dimension(), true, isInk) == &version;
}

std::optional<FormatInformation> ReadFormatInformation(const ModuleGrid& bits, const Version& version) {
    const uint32_t first = ReadFormatAroundFinder(bits, TimingLineOf(version));
    // Micro symbols carry the word once, so it stands in for both copies.
    const uint32_t second = version.IsMicro() ? first : ReadFormatBesideFarFinders(bits);
    return DecodeFormatInformation(first, second, version.IsMicro());
}

std::vector<uint8_t> ReadCodewords(const ModuleGrid& bits, const Version& version, const FormatInformation& format) {
    const int halfCodeword = HalfCodewordIndex(version, format.errorCorrectionLevel);
    const int dataBits = 8 * version.totalCodewords;
    std::vector<uint8_t> codewords(version.totalCodewords);
    WithMask(format.dataMask, [&](auto mask) {
        int position = 0;
        for (const DataModule& module : DataModules(version)) {
            // Some versions have modules left over: version 2 has 359 for 44 codewords, and the
            // last 7 are not read.
            if (position >= dataBits) break;
            // A masked module was inverted, so ink counts as 1 only where the mask leaves it
            // alone, and paper only where it does not.
            if ((bits(module.x, module.y) != 0) != IsMasked(mask, module.y, module.x))
                codewords[position / 8] |= 0x80 >> position % 8;
            // In M1 the half codeword ends after 20 bits, and the next one starts at bit 24.
            // Without one, the index of -1 gives -4, which no position equals.
            if (++position == 8 * halfCodeword + 4) position += 4;
        }
    });
    return codewords;
}

}  // namespace NSZentrova::qr
