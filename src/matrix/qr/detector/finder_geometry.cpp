/*
 * Turns finder centres into module sizes, a version and a map from module coordinates to the
 * image, by walking lines through the finders and noting where their rings end. MeasureModuleSizes
 * has to run before EstimateVersion, which reads the sizes it stores in the container.
 * EstimateVersion then builds a trial transform with CreateTransformMatrix to sample version
 * blocks. CalculateFinderCorners stands apart: it needs one finder and no container.
 */
#include "matrix/qr/detector/finder_geometry.h"

#include "foundation/geometry.h"
#include "matrix/qr/thresholds.h"

namespace NSZentrova::qr {
namespace {

constexpr ThresholdEffort kModuleSizeEffort{.countBySpeed = {9, 9, 9, 15}, .allForDirectPartMarks = true};

// The runs are judged against their own total, so the unit of the walk cancels out. A total of 28
// makes a module 4, so the centre run must lie between 4.8 and 24 and the four ring runs between
// 1.6 and 8.
bool HasFinderProportions(const Diameter& runs) {
    // A run may be from 0.4 to 2 times as wide as its modules, since blur and ink spread move single edges.
    constexpr float kNarrowestRun = 0.4f;
    constexpr float kWidestRun = 2;
    const float module = static_cast<float>(runs.Total()) / kFinderModules;
    const auto spans = [&](int run, float modules) {
        return run >= kNarrowestRun * modules * module && run <= kWidestRun * modules * module;
    };
    return spans(runs.CenterRun(), 3) && spans(runs.forward.counts[1], 1) && spans(runs.forward.counts[2], 1) &&
           spans(runs.backward.counts[1], 1) && spans(runs.backward.counts[2], 1);
}

// The direction must be a unit vector, because the run total is turned into pixels by the step
// alone: 112 steps of 0.25 are 28 pixels, or 4 per module.
float GetFinderModuleSize(const QRContainer& symbol, const ZVFinder& finder, ZVPoint direction) {
    constexpr float kStep = 0.25f;
    const WalkLimits limits{.ring = Truncate(3 * finder.radius), .lastRingToBorder = true};
    for (const int offset : kModuleSizeEffort.Offsets(symbol.config)) {
        const auto runs = WalkDiameter(symbol.InkAt(finder.threshold + offset), finder.center, direction * kStep,
                                       kFinderRings, limits);
        // The first threshold whose profile has the right proportions settles the size; later
        // offsets are not averaged in.
        if (runs && HasFinderProportions(*runs)) return runs->Total() * kStep / kFinderModules;
    }
    // The profile is damaged: make do with the side of the finder that runs most nearly this way.
    const ZVPoint first = finder.corners[1] - finder.corners[0];
    const ZVPoint last = finder.corners[3] - finder.corners[0];
    // The absolute value matters because a side may run against the direction and still be
    // parallel to it.
    const bool firstIsNearer = std::abs(Dot(Normalized(first), direction)) > std::abs(Dot(Normalized(last), direction));
    return Length(firstIsNearer ? first : last) / kFinderModules;
}

// The last point of the outer ring when walking out from the centre. The line must cross the rings both ways.
std::optional<ZVPoint> GetFinderEdgePoint(const ZVImage& image, const ZVFinder& finder, ZVPoint direction,
                                          float maxModules) {
    constexpr float kStep = 0.5f;
    const Ink ink = Ink::OfColourAt(image, finder.threshold, finder.center);
    // The limit counts steps, not pixels: 21 modules of 4 pixels at half a pixel per step give
    // 168.
    const WalkLimits limits{.total = Truncate(maxModules * finder.moduleSize / kStep), .lastRingToBorder = true};
    // Callers may pass a direction of any length, such as the difference of two finder centres, so
    // it is normalised here.
    const auto runs = WalkDiameter(ink, finder.center, Normalized(direction) * kStep, kFinderRings, limits);
    if (!runs) return std::nullopt;
    return runs->forward.LastOf(kFinderRings);
}

// Counts modules along whichever side has finders of more nearly the same size, as it is least foreshortened.
float ModulesBetweenFinders(const QRContainer& symbol) {
    // Distance over the mean module size, raised a little when the two sizes differ. Equal sizes
    // give a factor of 45 / 45, while a ratio of 1.5 gives 46.25 / 45, about 1.03.
    const auto count = [&](const ZVFinder& other, float nearSize, float farSize) {
        const float ratio = ZVPositiveDeviation(nearSize, farSize);
        const float perspective = (44 + ratio * ratio) / 45;
        return Length(other.center - symbol.finders.topLeft.center) * perspective / ((nearSize + farSize) / 2);
    };
    const ModuleSizes& corner = symbol.topLeftSizes;
    if (std::abs(corner.row - symbol.topRightSizes.row) < std::abs(corner.column - symbol.bottomLeftSizes.column))
        return count(symbol.finders.topRight, corner.row, symbol.topRightSizes.row);
    return count(symbol.finders.bottomLeft, corner.column, symbol.bottomLeftSizes.column);
}

// The version that a version block names when the symbol is sampled as the expected one, if it is a neighbour.
const Version* ConfirmVersion(const QRContainer& symbol, int expected) {
    // The trial grid uses the expected dimension even if the block then names a neighbour, so the
    // caller must take the dimension from the returned version.
    const int dimension = StandardDimension(expected);
    const TransformationMatrix toImage = CreateTransformMatrix(symbol, dimension, std::nullopt);
    if (toImage.IsDegenerate()) return nullptr;
    const Ink ink = symbol.InkAt(symbol.finders.topRight.threshold);
    for (const bool bottomLeft : {false, true}) {
        const Version* version =
            ReadVersionBlock(dimension, bottomLeft, [&](int x, int y) { return ink.At(toImage(ModuleCenter(x, y))); });
        // A block that names a version further off is taken for a misreading, and the other block
        // still gets its turn.
        if (version != nullptr && std::abs(version->versionNumber - expected) <= 1) return version;
    }
    return nullptr;
}

// The angle is that of the fan, and the point lies on the opposite side of the centre, because the
// walk goes along the negated direction.
struct Reach {
    ZVPoint point;
    float angle = 0;
};

// The point of a finder's outline that is farthest from its centre, in a fan of directions.
std::optional<Reach> FarthestEdgePoint(const ZVImage& image, const ZVFinder& finder, float from, float to, float step) {
    constexpr float kMaxModules = 21;
    float farthest = 3;  // pixels: no corner is nearer
    std::optional<Reach> reach;
    for (int i = 0; from + i * step <= to; ++i) {
        const float angle = from + i * step;
        const auto point = GetFinderEdgePoint(image, finder, -Direction(angle), kMaxModules);
        // Directions without a clean ring profile are skipped, and on a tie the earlier angle
        // stays.
        if (!point || Length(*point - finder.center) <= farthest) continue;
        farthest = Length(*point - finder.center);
        reach = Reach{*point, angle};
    }
    return reach;
}

}  // namespace

// The container is filled in even when the result is false. One size of zero is enough to fail,
// whatever the mean is.
bool MeasureModuleSizes(QRContainer& symbol) {
    float sum = 0;
    bool allMeasured = true;
    const auto measure = [&](const ZVFinder& finder) {
        const ModuleSizes sizes{GetFinderModuleSize(symbol, finder, symbol.AlongRows()),
                                GetFinderModuleSize(symbol, finder, symbol.AlongColumns())};
        sum += sizes.row + sizes.column;
        allMeasured = allMeasured && sizes.row > 0 && sizes.column > 0;
        return sizes;
    };
    symbol.topLeftSizes = measure(symbol.finders.topLeft);
    symbol.topRightSizes = measure(symbol.finders.topRight);
    symbol.bottomLeftSizes = measure(symbol.finders.bottomLeft);
    // Three finders measured along two axes make six sizes.
    symbol.moduleSize = sum / 6;
    return allMeasured && symbol.moduleSize >= 1;
}

const Version* EstimateVersion(const QRContainer& symbol) {
    // Centre to centre plus one finder width is the dimension, which grows by 4 per version from
    // 17. A distance of 14 modules gives (14 + 7 - 17) / 4 = 1, and 38 gives 7.
    const int estimate = Round((ModulesBetweenFinders(symbol) + kFinderModules - StandardDimension(0)) / 4);
    if (estimate < kFirstVersionWithVersionBlocks) return VersionForNumber(estimate);
    // The likeliest number goes first, since the first confirmed version wins. ConfirmVersion
    // itself accepts a neighbour, so the result may be two away from the estimate.
    for (const int expected : {estimate, estimate - 1, estimate + 1})
        if (const Version* version = ConfirmVersion(symbol, expected)) return version;
    return nullptr;
}

// Each case pairs four module points with four image points in the same order, and no three of
// them may lie on one line.
TransformationMatrix CreateTransformMatrix(const QRContainer& symbol, int dimension, std::optional<ZVPoint> alignment) {
    constexpr float kMaxModules = 30;
    constexpr float kNear = kFinderCenter;
    const float far = dimension - kFinderCenter;
    const ZVFinder& topLeft = symbol.finders.topLeft;
    const ZVFinder& topRight = symbol.finders.topRight;
    const ZVFinder& bottomLeft = symbol.finders.bottomLeft;
    if (alignment) {
        // For dimension 25 this is module 18, whose centre is at 18.5.
        const ZVPoint pattern = ModuleCenter(dimension - kFinderModules, dimension - kFinderModules);
        return quadrilateralToQuadrilateral({{kNear, kNear}, {far, kNear}, pattern, {kNear, far}},
                                            {topLeft.center, topRight.center, *alignment, bottomLeft.center});
    }
    // The top-left centre is left out here; the left and top edges of that finder take its place,
    // at (0, 3.5) and (3.5, 0).
    if (dimension == StandardDimension(1)) {
        const auto left = GetFinderEdgePoint(symbol.image, topLeft, symbol.AlongRows(), kMaxModules);
        const auto top = GetFinderEdgePoint(symbol.image, topLeft, symbol.AlongColumns(), kMaxModules);
        if (!left || !top) return {};
        return quadrilateralToQuadrilateral({{0, kNear}, {kNear, 0}, {far, kNear}, {kNear, far}},
                                            {*left, *top, topRight.center, bottomLeft.center});
    }
    // Towards the top-left finder, this walk leaves the top-right one by its inner side, at x =
    // dimension - 7.
    const auto side = GetFinderEdgePoint(symbol.image, topRight, symbol.AlongRows(), kMaxModules);
    // The line between these two centres is a diagonal of the grid, so it leaves the finder at its
    // inner corner. For dimension 45 it runs from (41.5, 3.5) through (38, 7).
    const auto corner = GetFinderEdgePoint(symbol.image, topRight, bottomLeft.center - topRight.center, kMaxModules);
    if (!side || !corner) return {};
    const float inner = dimension - kFinderModules;
    return quadrilateralToQuadrilateral({{kNear, kNear}, {inner, kNear}, {inner, kFinderModules}, {kNear, far}},
                                        {topLeft.center, *side, *corner, bottomLeft.center});
}

std::optional<ZVQuad> CalculateFinderCorners(const ZVImage& image, const ZVFinder& finder) {
    constexpr float kCoarseStep = kPi / 16;
    constexpr float kFineStep = kPi / 90;
    // Half a turn is enough to meet a corner of a square. Stopping half a step short of it gives
    // 16 directions and keeps rounding from adding a seventeenth.
    const auto diagonal = FarthestEdgePoint(image, finder, 0, kPi - kCoarseStep / 2, kCoarseStep);
    if (!diagonal) return std::nullopt;
    ZVQuad corners;
    for (int k = 0; k < 4; ++k) {
        // At a slant the other diagonal is not quite perpendicular.
        const float spread = k % 2 == 0 ? kCoarseStep : 2.5f * kCoarseStep;
        const float angle = diagonal->angle + k * kPi / 2;
        // The coarse angle is refined in steps of 2 degrees, within 11.25 degrees for the first
        // diagonal and about 28 for the other. All four corners must be found.
        const auto corner = FarthestEdgePoint(image, finder, angle - spread, angle + spread, kFineStep);
        if (!corner) return std::nullopt;
        corners[k] = corner->point;
    }
    return corners;
}

}  // namespace NSZentrova::qr
