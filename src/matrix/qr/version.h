#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "matrix/locator/finders/finder.h"

namespace NSZentrova::qr {

// M1 can only detect errors; it counts as kL.
enum class ErrorCorrectionLevel { kL, kM, kQ, kH };

// How one level splits a symbol's codewords into Reed-Solomon blocks. The blocks are as equal as they can be, and the
// longer ones come last. A level that the version lacks has no blocks.
struct ECBlocks {
    int ecCodewordsPerBlock = 0;
    int blockCount = 0;
};

constexpr int kMaxAlignmentCenters = 7;
constexpr int kLastStandardVersion = 40;
constexpr int kFirstVersionWithVersionBlocks = 7;
constexpr int kVersionM1 = 41;
constexpr int kVersionM3 = 43;
constexpr int kVersionM4 = 44;
constexpr int kTimingLine = 6;  // the row and the column that carry a standard symbol's timing patterns

constexpr int StandardDimension(int versionNumber) { return 17 + 4 * versionNumber; }

// Whether a module is ink, counting from a finder's top-left module. The separator around it is paper.
constexpr bool IsFinderInk(int x, int y) {
    const int ring = std::max({x - 3, 3 - x, y - 3, 3 - y});
    return ring != 2 && ring <= 3;
}

// One size of QR Code (1 to 40) or Micro QR Code (41 to 44 for M1 to M4), after ISO/IEC 18004.
struct Version {
    int versionNumber = 0;
    std::array<int, kMaxAlignmentCenters> alignmentPatternCenters{};
    int alignmentPatternCount = 0;
    std::array<ECBlocks, 4> ecBlocks{};
    int totalCodewords = 0;

    constexpr bool IsMicro() const { return versionNumber >= kVersionM1; }
    // The last data codeword has only four bits.
    constexpr bool HasHalfCodeword() const { return versionNumber == kVersionM1 || versionNumber == kVersionM3; }
    constexpr int Dimension() const {
        return IsMicro() ? 11 + 2 * (versionNumber - kVersionM1) : StandardDimension(versionNumber);
    }
    constexpr const ECBlocks& Blocks(ErrorCorrectionLevel level) const { return ecBlocks[static_cast<size_t>(level)]; }

    // Whether the crossing of two alignment centres, given by their indices, lies under a finder and has no pattern.
    constexpr bool IsFinderCrossing(int column, int row) const {
        const int last = alignmentPatternCount - 1;
        return (column == 0 && (row == 0 || row == last)) || (column == last && row == 0);
    }
};

// The lookups point into a constant table, or are null when there is no such version.
const Version* VersionForNumber(int versionNumber);
const Version* ProvisionalVersionForDimension(int dimension);

// The version named by an 18-bit version block with at most three wrong bits.
const Version* DecodeVersionInformation(uint32_t versionBits);

// The version named by one of a symbol's two version blocks. `isInk(x, y)` reads a module; the block beside the
// bottom-left finder is the mirror image of the one beside the top-right finder.
template <typename IsInk>
const Version* ReadVersionBlock(int dimension, bool bottomLeft, IsInk isInk) {
    uint32_t bits = 0;
    for (int bit = 0; bit < 18; ++bit) {
        const int along = dimension - 11 + bit % 3;
        const int across = bit / 3;
        if (bottomLeft ? isInk(across, along) : isInk(along, across)) bits |= 1U << bit;
    }
    return DecodeVersionInformation(bits);
}

struct FormatInformation {
    ErrorCorrectionLevel errorCorrectionLevel = ErrorCorrectionLevel::kL;
    int dataMask = 0;  // a standard mask reference, also for Micro QR
};

// The format word nearest to what was read: its five data bits, and how many bits were wrong.
struct FormatMatch {
    int data = 0;
    int distance = 0;
};

FormatMatch NearestFormat(uint32_t word, bool micro);

// Decodes the two copies of the 15-bit format word (Micro QR passes its only copy twice). Also accepts the words of
// encoders that forget the format mask.
std::optional<FormatInformation> DecodeFormatInformation(uint32_t first, uint32_t second, bool micro);

// The Micro QR version that the data bits of a format word name.
const Version& MicroVersionOfFormat(int data);

}  // namespace NSZentrova::qr
