#include "matrix/qr/placement.h"

namespace NSZentrova::qr {
namespace {

constexpr int kFormatLine = 8;

bool IsMasked(int mask, int row, int column) {
    const int sum = row + column;
    const int product = row * column;
    switch (mask) {
        case 0: return sum % 2 == 0;
        case 1: return row % 2 == 0;
        case 2: return column % 3 == 0;
        case 3: return sum % 3 == 0;
        case 4: return (row / 2 + column / 3) % 2 == 0;
        case 5: return product % 6 == 0;
        case 6: return (product + product % 3) % 2 == 0;
        default: return (sum + product % 3) % 2 == 0;
    }
}

int TimingLineOf(const Version& version) { return version.IsMicro() ? 0 : kTimingLine; }

// 1 for every module that carries no data.
ModuleGrid BuildFunctionPattern(const Version& version) {
    const int dimension = version.Dimension();
    ModuleGrid pattern(dimension, dimension);
    const auto markWithMirrorImage = [&](int along, int across, int length, int depth) {
        pattern.Fill(along, across, length, depth, 1);
        pattern.Fill(across, along, depth, length, 1);
    };
    pattern.Fill(0, 0, kFormatLine + 1, kFormatLine + 1, 1);
    markWithMirrorImage(0, TimingLineOf(version), dimension, 1);
    if (version.IsMicro()) return pattern;

    markWithMirrorImage(dimension - kFormatLine, 0, kFormatLine, kFormatLine + 1);
    if (version.versionNumber >= kFirstVersionWithVersionBlocks) markWithMirrorImage(dimension - 11, 0, 3, 6);
    const auto& centers = version.alignmentPatternCenters;
    for (int row = 0; row < version.alignmentPatternCount; ++row)
        for (int column = 0; column < version.alignmentPatternCount; ++column)
            if (!version.IsFinderCrossing(column, row)) pattern.Fill(centers[column] - 2, centers[row] - 2, 5, 5, 1);
    return pattern;
}

// Along the format row to its corner, then up the format column, stepping over the timing patterns.
uint32_t ReadFormatAroundFinder(const ModuleGrid& bits, int timingLine) {
    uint32_t word = 0;
    for (int x = 0; x < kFormatLine; ++x)
        if (x != timingLine) word = word << 1 | bits(x, kFormatLine);
    for (int y = kFormatLine; y >= 0; --y)
        if (y != timingLine) word = word << 1 | bits(kFormatLine, y);
    return word;
}

uint32_t ReadFormatBesideFarFinders(const ModuleGrid& bits) {
    const int dimension = bits.Rows();
    uint32_t word = 0;
    for (int y = dimension - 1; y >= dimension - 7; --y) word = word << 1 | bits(kFormatLine, y);
    for (int x = dimension - 8; x < dimension; ++x) word = word << 1 | bits(x, kFormatLine);
    return word;
}

// -1 for a version without one.
int HalfCodewordIndex(const Version& version, ErrorCorrectionLevel level) {
    if (!version.HasHalfCodeword()) return -1;
    return version.totalCodewords - version.Blocks(level).ecCodewordsPerBlock - 1;
}

}  // namespace

bool VersionBlocksAgree(const ModuleGrid& bits, const Version& version) {
    if (version.IsMicro() || version.versionNumber < kFirstVersionWithVersionBlocks) return true;
    const auto isInk = [&](int x, int y) { return bits(x, y) != 0; };
    return ReadVersionBlock(version.Dimension(), false, isInk) == &version ||
           ReadVersionBlock(version.Dimension(), true, isInk) == &version;
}

std::optional<FormatInformation> ReadFormatInformation(const ModuleGrid& bits, const Version& version) {
    const uint32_t first = ReadFormatAroundFinder(bits, TimingLineOf(version));
    const uint32_t second = version.IsMicro() ? first : ReadFormatBesideFarFinders(bits);
    return DecodeFormatInformation(first, second, version.IsMicro());
}

std::vector<uint8_t> ReadCodewords(const ModuleGrid& bits, const Version& version, const FormatInformation& format) {
    const int dimension = version.Dimension();
    const ModuleGrid functionPattern = BuildFunctionPattern(version);
    const int halfCodeword = HalfCodewordIndex(version, format.errorCorrectionLevel);
    std::vector<uint8_t> codewords(version.totalCodewords);
    int position = 0;
    const auto readModule = [&](int x, int y) {
        if (functionPattern(x, y) != 0 || position >= 8 * version.totalCodewords) return;
        if ((bits(x, y) != 0) != IsMasked(format.dataMask, y, x)) codewords[position / 8] |= 0x80 >> position % 8;
        if (++position == 8 * halfCodeword + 4) position += 4;
    };

    bool upwards = true;
    for (int right = dimension - 1; right > 0; right -= 2, upwards = !upwards) {
        if (right == TimingLineOf(version)) --right;
        for (int i = 0; i < dimension; ++i) {
            const int y = upwards ? dimension - 1 - i : i;
            readModule(right, y);
            readModule(right - 1, y);
        }
    }
    return codewords;
}

}  // namespace NSZentrova::qr
