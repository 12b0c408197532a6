#include "matrix/locator/finders/triplets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "foundation/geometry.h"

namespace NSZentrova::ZVCommon2D {
namespace {

// A finder's sides as unit vectors, worked out once for all the pairs it is weighed in.
struct Finder {
    const ZVFinder& finder;
    std::array<ZVPoint, 4> sides;
};

// Of the angle between two unit vectors.
float SineBetween(ZVPoint a, ZVPoint b) { return std::abs(Cross(a, b)); }

bool AreAlike(const ZVFinder& a, const ZVFinder& b) {
    constexpr float kMaxModuleRatio = 2;
    return a.kind == FinderKind::kQR && b.kind == FinderKind::kQR && a.darkCenter == b.darkCenter &&
           ZVPositiveDeviation(a.moduleSize, b.moduleSize) <= kMaxModuleRatio;
}

bool HasSideAlong(const Finder& finder, ZVPoint direction) {
    constexpr float kMaxSine = 0.19867f;  // of 0.2 radians
    return std::ranges::any_of(finder.sides,
                               [direction](ZVPoint side) { return SineBetween(side, direction) <= kMaxSine; });
}

// Whether the two can be the ends of one side of a symbol.
bool CanShareSide(const Finder& a, const Finder& b) {
    if (!AreAlike(a.finder, b.finder)) return false;
    const ZVPoint direction = Normalized(b.finder.center - a.finder.center);
    return HasSideAlong(a, direction) && HasSideAlong(b, direction);
}

// A side of a symbol from its corner to a neighbour, measured once for all the pairs it is weighed in.
struct Leg {
    const ZVFinder* end;
    ZVPoint vector;
    float length;
    ZVPoint unit;
};

Leg LegTo(const ZVFinder& corner, const ZVFinder& end) {
    const ZVPoint vector = end.center - corner.center;
    return {&end, vector, Length(vector), Normalized(vector)};
}

bool CanBeSquare(const Leg& first, const Leg& second) {
    constexpr float kMaxLegRatio = 1.7f;
    constexpr float kMinSine = 0.83147f;  // of 56.25 degrees
    return ZVPositiveDeviation(first.length, second.length) <= kMaxLegRatio &&
           SineBetween(first.unit, second.unit) >= kMinSine;
}

bool Intrudes(const ZVFinder& finder, const ZVQuad& area) {
    if (ZVPointInQuad(finder.center, area)) return true;
    for (int k = 0; k < 4; ++k)
        if (ZVPointDistanceFromLineSegment(finder.center, area[k], area[(k + 1) % 4]) < 7 * finder.moduleSize)
            return true;
    return false;
}

// The finders in order of their centres' x, so that only those within an area's columns are weighed against it.
class FindersByColumn {
public:
    explicit FindersByColumn(std::span<const ZVFinder> finders) {
        // A centre that is not a number lies in no bounds.
        for (const ZVFinder& finder : finders)
            if (std::isfinite(finder.center.x)) sorted_.push_back(&finder);
        std::ranges::sort(sorted_, {}, [](const ZVFinder* finder) { return finder->center.x; });
    }

    // Those whose centres may lie in the bounds: none outside them is left out.
    std::span<const ZVFinder* const> Within(const ZVRect& bounds) const {
        const auto first =
            std::ranges::lower_bound(sorted_, bounds.x, {}, [](const ZVFinder* f) { return f->center.x; });
        const auto last = std::ranges::upper_bound(first, sorted_.end(), bounds.Max().x, {},
                                                   [](const ZVFinder* f) { return f->center.x; });
        return {first, last};
    }

private:
    std::vector<const ZVFinder*> sorted_;
};

// Whether no other finder lies in or close to the area of a symbol with these corners. Neighbouring areas are often
// ruled out by one finder, so the last one found is weighed first.
class EmptyAreas {
public:
    explicit EmptyAreas(std::span<const ZVFinder> finders) : finders_(finders) {}

    bool IsEmpty(const ZVFinder& corner, const ZVFinder& next, const ZVFinder& previous) {
        const ZVQuad area{corner.center, next.center, next.center + previous.center - corner.center, previous.center};
        const ZVRect bounds = ZVPointsToRectangle(area);
        const auto intrudes = [&](const ZVFinder* other) {
            return other != &corner && other != &next && other != &previous && bounds.Contains(other->center) &&
                   Intrudes(*other, area);
        };
        if (lastIntruder_ && intrudes(lastIntruder_)) return false;
        const auto within = finders_.Within(bounds);
        const auto intruder = std::ranges::find_if(within, intrudes);
        if (intruder == within.end()) return true;
        lastIntruder_ = *intruder;
        return false;
    }

private:
    FindersByColumn finders_;
    const ZVFinder* lastIntruder_ = nullptr;
};

// Triplets come in the order of their three finders' places in the list, the lowest first, and the three ways of
// cornering the same three in the order of the corner's place among them.
struct Formed {
    std::array<ptrdiff_t, 4> order;  // the three places from the lowest, and the corner's rank among them
    ZVFindersQR finders;

    static Formed Of(std::span<const ZVFinder> list, const ZVFinder& corner, const ZVFinder& row,
                     const ZVFinder& column) {
        const auto place = [&](const ZVFinder& finder) { return &finder - list.data(); };
        std::array<ptrdiff_t, 3> places{place(corner), place(row), place(column)};
        std::ranges::sort(places);
        const auto rank = std::ranges::find(places, place(corner)) - places.begin();
        return {{places[0], places[1], places[2], rank}, {corner, row, column}};
    }
};

}  // namespace

std::vector<ZVFindersQR> GetQRFinderTriplets(std::span<const ZVFinder> finders, Deadline deadline) {
    std::vector<Finder> weighed;
    weighed.reserve(finders.size());
    for (const ZVFinder& finder : finders) {
        Finder& added = weighed.emplace_back(Finder{finder, {}});
        for (int k = 0; k < 4; ++k) added.sides[k] = Normalized(finder.corners[(k + 1) % 4] - finder.corners[k]);
    }
    EmptyAreas emptyAreas(finders);

    std::vector<Formed> formed;
    std::vector<Leg> legs;
    for (const Finder& weighedCorner : weighed) {
        if (deadline.Passed()) return {};
        const ZVFinder& corner = weighedCorner.finder;
        legs.clear();
        for (const Finder& other : weighed)
            if (&other != &weighedCorner && CanShareSide(weighedCorner, other))
                legs.push_back(LegTo(corner, other.finder));
        for (const Leg& row : legs) {
            for (const Leg& column : legs) {
                if (Cross(row.vector, column.vector) > 0 && AreAlike(*row.end, *column.end) &&
                    CanBeSquare(row, column) && emptyAreas.IsEmpty(corner, *row.end, *column.end))
                    formed.push_back(Formed::Of(finders, corner, *row.end, *column.end));
            }
        }
    }
    std::ranges::sort(formed, {}, &Formed::order);
    std::vector<ZVFindersQR> triplets;
    triplets.reserve(formed.size());
    for (const Formed& triplet : formed) triplets.push_back(triplet.finders);
    return triplets;
}

}  // namespace NSZentrova::ZVCommon2D
