#pragma once

#include <vector>

#include "foundation/point.h"

namespace NSZentrova {

// A finder of a symbol that has been read is disabled: it stays in its list, so that it still keeps a triplet of other
// finders from enclosing it, but no search or decoder picks it by kind.
enum class FinderKind : unsigned { kDisabled = 0, kAztec = 1, kAztecCompact = 2, kQR = 4, kMaxiCode = 8 };

class FinderKinds {
public:
    constexpr FinderKinds() = default;
    constexpr FinderKinds(FinderKind kind) : bits_(static_cast<unsigned>(kind)) {}

    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Has(FinderKind kind) const { return (bits_ & FinderKinds(kind).bits_) != 0; }
    constexpr void Add(FinderKind kind) { bits_ |= FinderKinds(kind).bits_; }
    constexpr void Remove(FinderKind kind) { bits_ &= ~FinderKinds(kind).bits_; }
    constexpr bool operator==(const FinderKinds&) const = default;

private:
    unsigned bits_ = 0;
};

// A QR finder, 1:1:3:1:1, is this many modules across, with this many rings around its centre.
inline constexpr int kFinderModules = 7;
inline constexpr int kFinderRings = 2;

// The locating figure of a matrix symbol: a 1:1:3:1:1 square of QR or the bull's-eye of Aztec and MaxiCode. Positions
// and sizes are pixels of the image in which it was found.
struct ZVFinder {
    FinderKind kind = FinderKind::kQR;
    ZVPoint center;
    float radius = 0;  // QR: half the mean width. Bull's-eye: the whole mean width of the rings that were measured
    float moduleSize = 0;
    bool darkCenter = true;
    ZVQuad corners;  // QR: the outer corners. Aztec: those of the outermost light ring, clockwise. MaxiCode: none
    int level = 1;   // the reduction of that image: `center * level` is the position in the frame

    // The grey threshold to binarise at, and the range in which the pattern is still recognised.
    int threshold = 128;
    int thresholdLow = 128;
    int thresholdHigh = 128;

    // Bull's-eyes only: the edge of the measured rings in 96 directions, clockwise from the left.
    std::vector<ZVPoint> edgePoints;
    std::vector<float> edgeDistances;
};

// Three QR finders that can belong to one symbol, named by their place when it is upright and not mirrored.
struct ZVFindersQR {
    ZVFinder topLeft;
    ZVFinder topRight;
    ZVFinder bottomLeft;
};

}  // namespace NSZentrova
