#include "matrix/locator/finders/triplets.h"

#include <algorithm>

#include "foundation/geometry.h"

namespace NSZentrova::ZVCommon2D {
namespace {

// Of the angle between two lines.
float SineBetween(ZVPoint a, ZVPoint b) { return std::abs(Cross(Normalized(a), Normalized(b))); }

bool AreAlike(const ZVFinder& a, const ZVFinder& b) {
    constexpr float kMaxModuleRatio = 2;
    return a.kind == FinderKind::kQR && b.kind == FinderKind::kQR && a.darkCenter == b.darkCenter &&
           ZVPositiveDeviation(a.moduleSize, b.moduleSize) <= kMaxModuleRatio;
}

bool HasSideAlong(const ZVFinder& finder, ZVPoint direction) {
    constexpr float kMaxSine = 0.19867f;  // of 0.2 radians
    for (int k = 0; k < 4; ++k)
        if (SineBetween(finder.corners[(k + 1) % 4] - finder.corners[k], direction) <= kMaxSine) return true;
    return false;
}

// Whether the two can be the ends of one side of a symbol.
bool CanShareSide(const ZVFinder& a, const ZVFinder& b) {
    return AreAlike(a, b) && HasSideAlong(a, b.center - a.center) && HasSideAlong(b, b.center - a.center);
}

bool CanBeSquare(ZVPoint firstLeg, ZVPoint secondLeg) {
    constexpr float kMaxLegRatio = 1.7f;
    constexpr float kMinSine = 0.83147f;  // of 56.25 degrees
    return ZVPositiveDeviation(Length(firstLeg), Length(secondLeg)) <= kMaxLegRatio &&
           SineBetween(firstLeg, secondLeg) >= kMinSine;
}

bool Intrudes(const ZVFinder& finder, const ZVQuad& area) {
    if (ZVPointInQuad(finder.center, area)) return true;
    for (int k = 0; k < 4; ++k)
        if (ZVPointDistanceFromLineSegment(finder.center, area[k], area[(k + 1) % 4]) < 7 * finder.moduleSize)
            return true;
    return false;
}

bool IsAreaEmpty(const ZVFinder& corner, const ZVFinder& next, const ZVFinder& previous,
                 std::span<const ZVFinder> finders) {
    const ZVQuad area{corner.center, next.center, next.center + previous.center - corner.center, previous.center};
    const ZVRect bounds = ZVPointsToRectangle(area);
    return std::none_of(finders.begin(), finders.end(), [&](const ZVFinder& other) {
        return &other != &corner && &other != &next && &other != &previous && bounds.Contains(other.center) &&
               Intrudes(other, area);
    });
}

}  // namespace

std::vector<ZVFindersQR> GetQRFinderTriplets(std::span<const ZVFinder> finders, Deadline deadline) {
    std::vector<ZVFindersQR> triplets;
    std::vector<const ZVFinder*> neighbours;
    for (const ZVFinder& corner : finders) {
        if (deadline.Passed()) return {};
        neighbours.clear();
        for (const ZVFinder& other : finders)
            if (&other != &corner && CanShareSide(corner, other)) neighbours.push_back(&other);
        for (const ZVFinder* right : neighbours) {
            for (const ZVFinder* below : neighbours) {
                const ZVPoint row = right->center - corner.center;
                const ZVPoint column = below->center - corner.center;
                if (Cross(row, column) > 0 && AreAlike(*right, *below) && CanBeSquare(row, column) &&
                    IsAreaEmpty(corner, *right, *below, finders))
                    triplets.push_back({corner, *right, *below});
            }
        }
    }
    return triplets;
}

}  // namespace NSZentrova::ZVCommon2D
