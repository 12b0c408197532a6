#include "matrix/aztec/detector.h"

#include <algorithm>
#include <array>
#include <span>

#include "ecc/reed_solomon.h"

namespace NSZentrova::aztec {
namespace {

// The ring around the bull's-eye that carries the orientation marks and the mode message.
class ModeRing {
public:
    // Blur and ink spread move the measured corners: they are taken to lie `inset` modules inside the ring.
    ModeRing(const ZVQuad& finderCorners, float inset, bool compact, const Ink& ink)
        : ink_(ink),
          compact_(compact),
          radius_(RadiusOf(compact)),
          toImage_(quadrilateralToQuadrilateral(CoreSquare(radius_ - inset), finderCorners)) {}

    static constexpr int RadiusOf(bool compact) { return compact ? 5 : 7; }

    // The finder's corners in the symbol's own order, starting from the top left.
    std::optional<ZVQuad> Orient(ZVQuad finderCorners) const {
        int top = 0;
        while (top < 4 && !(IsInk(top, -radius_) && IsInk(top, radius_))) ++top;
        if (top == 4) return std::nullopt;
        std::rotate(finderCorners.begin(), finderCorners.begin() + top, finderCorners.end());
        if (!IsMirrored()) return finderCorners;
        return ZVQuad{finderCorners[1], finderCorners[0], finderCorners[3], finderCorners[2]};
    }

    // For a ring that is upright.
    std::optional<LocatedSymbol> ReadModeMessage() const {
        const int wordCount = compact_ ? 7 : 10;
        const int dataWords = compact_ ? 2 : 4;
        const int lengthBits = compact_ ? 6 : 11;
        std::array<int, 10> words{};
        int bit = 0;
        for (int side = 0; side < 4; ++side) {
            for (int along = 2 - radius_; along <= radius_ - 2; ++along) {
                if (along == 0 && !compact_) continue;  // the reference line
                words[bit / 4] = words[bit / 4] << 1 | IsInk(side, along);
                ++bit;
            }
        }
        if (!ReedSolomonDecoder(GaloisField::AZTEC_PARAM)
                 .Decode(std::span(words).first(wordCount), wordCount - dataWords))
            return std::nullopt;

        int message = 0;
        for (int i = 0; i < dataWords; ++i) message = message << 4 | words[i];
        Parameters parameters{.compact = compact_,
                              .layers = (message >> lengthBits) + 1,
                              .dataCodewords = message % (1 << lengthBits) + 1};
        // A symbol that initialises the reader sets the top bit of the count, which no count of its size reaches.
        const int readerInitialisation = 1 << (lengthBits - 1);
        if (parameters.dataCodewords > parameters.Codewords() && parameters.dataCodewords > readerInitialisation)
            parameters.dataCodewords -= readerInitialisation;
        return LocatedSymbol{parameters, toImage_};
    }

private:
    // Sides run clockwise from the top, and `along` is 0 in the middle of each.
    bool IsInk(int side, int along) const {
        ZVPoint p = ToPoint({along, -radius_});
        for (int turn = 0; turn < side % 4; ++turn) p = Perpendicular(p);
        return ink_.At(toImage_(p));
    }

    // Clockwise, the corners have 3, 2, 1 and 0 of their three modules inked.
    bool IsMirrored() const {
        const auto marksAt = [&](int corner) {
            return IsInk(corner, -radius_) + IsInk(corner, 1 - radius_) + IsInk(corner + 3, radius_ - 1);
        };
        int trend = 0;
        for (int corner = 0; corner < 4; ++corner)
            if (const int change = marksAt(corner + 1) - marksAt(corner); std::abs(change) != 3) trend += change;
        return trend > 0;
    }

    const Ink& ink_;
    bool compact_;
    int radius_;
    TransformationMatrix toImage_;
};

std::optional<LocatedSymbol> ExtractParameters(const ZVFinder& finder, float inset, const Ink& ink) {
    const bool compact = finder.kind == FinderKind::kAztecCompact;
    const auto corners = ModeRing(finder.corners, inset, compact, ink).Orient(finder.corners);
    if (!corners) return std::nullopt;
    return ModeRing(*corners, inset, compact, ink).ReadModeMessage();
}

// How far a point should move along an axis, away from an edge of its module that is less than 0.4 modules off.
float OffsetFromEdge(const TransformationMatrix& toImage, ZVPoint point, ZVPoint axis, bool isInk, const Ink& ink) {
    constexpr int kProbes = 4;
    constexpr float kProbeStep = 0.1f;
    constexpr float kDamping = 1 / 3.f;
    const auto probesBeyondEdge = [&](ZVPoint direction) {
        int inside = 0;
        while (inside < kProbes && ink.At(toImage(point + direction * (kProbeStep * (inside + 1)))) == isInk) ++inside;
        return kProbes - inside;
    };
    const int behind = probesBeyondEdge(-axis);
    const int ahead = probesBeyondEdge(axis);
    if (behind == ahead) return 0;
    return (behind > 0 ? behind : -ahead) * kProbeStep * kDamping;
}

}  // namespace

std::optional<LocatedSymbol> ReadCore(const ZVFinder& finder, const Ink& ink) {
    constexpr int kNominalInset = 15;  // tenths of a module
    int lowest = kNominalInset;
    int highest = kNominalInset;
    std::optional<LocatedSymbol> lastRead;
    for (const int inset : {15, 16, 17, 18, 19, 20, 15, 14, 13, 12, 11}) {
        const auto symbol = ExtractParameters(finder, inset / 10.f, ink);
        if (!symbol) continue;
        lowest = std::min(lowest, inset);
        highest = std::max(highest, inset);
        lastRead = symbol;
    }
    if (!lastRead) return std::nullopt;
    const auto inTheMiddle = ExtractParameters(finder, (lowest + highest) / 20.f, ink);
    return inTheMiddle ? inTheMiddle : lastRead;
}

void AlignToGrid(LocatedSymbol& symbol, const Ink& ink) {
    for (int ring = ModeRing::RadiusOf(false); ring <= symbol.parameters.Size() / 2; ++ring) {
        const bool isInk = ring % 2 == 0;
        ZVQuad arms = ZVQuad{{-1, 0}, {0, -1}, {1, 0}, {0, 1}} * ring;
        const ZVQuad pixels = symbol.toImage(arms);
        for (ZVPoint& arm : arms)
            if (ink.At(symbol.toImage(arm)) == isInk)
                arm -= {OffsetFromEdge(symbol.toImage, arm, {1, 0}, isInk, ink),
                        OffsetFromEdge(symbol.toImage, arm, {0, 1}, isInk, ink)};
        symbol.toImage = quadrilateralToQuadrilateral(arms, pixels);
    }
}

ModuleGrid SampleGrid(const LocatedSymbol& symbol, const Ink& ink) {
    const int size = symbol.parameters.Size();
    ModuleGrid bits(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) bits(x, y) = ink.At(symbol.toImage(ToPoint({x - size / 2, y - size / 2})));
    return bits;
}

}  // namespace NSZentrova::aztec
