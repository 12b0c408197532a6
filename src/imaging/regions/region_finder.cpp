#include "imaging/regions/region_finder.h"

#include <algorithm>
#include <limits>

#include "imaging/regions/bar_profile.h"
#include "imaging/regions/bar_regions.h"
#include "imaging/regions/matrix_regions.h"

namespace NSZentrova {
namespace {

using namespace regions;

constexpr std::size_t kMostRegions = 256;

// By speed.
constexpr std::array kLeastBarPromise{0.4f, 0.35f, 0.3f, 0.22f};
constexpr std::array kLeastMatrixPromise{0.35f, 0.26f, 0.17f, 0.08f};
// Two outlines that share this much of their union are one region.
constexpr std::array kSameOutline{0.55f, 0.65f, 0.75f, 0.8f};

// A matrix box grows a few pixels a step, so one that fills a large frame takes hundreds of steps, and so does print
// that fills it. On the fine levels, where that costs most, a box may grow only this wide: the next level halves the
// steps, and a symbol this wide there still has ample pixels for each module. The coarse levels take every size, so
// that the largest symbols keep a level on which a module is a few pixels wide.
constexpr float kWidestBox = 512;
constexpr int kCoarsestWithWidest = 2;

float WidestBox(int scale) {
    return scale <= kCoarsestWithWidest ? kWidestBox : std::numeric_limits<float>::infinity();
}

bool IsMatrix(const ZVRegion& region) { return region.type == ZVRegionType::kMatrix; }

// A pixel of a level is the mean of `scale` pixels each way, so its centre lies between theirs.
void AddAtFullSize(std::vector<ZVRegion>& regions, const std::vector<ZVRegion>& found, int scale, float leastPromise) {
    for (ZVRegion region : found) {
        if (region.promise < leastPromise) continue;
        region.scale = scale;
        region.corners = region.corners * scale + ToPoint({scale - 1, scale - 1}) / 2;
        regions.push_back(region);
    }
}

bool IsSameRegion(const ZVRegion& a, const ZVRegion& b, float sameOutline) {
    constexpr float kSameAngle = 0.15f;
    const float turns = IsMatrix(a) ? 2 : 1;  // a grid looks the same after a quarter turn
    if (IsMatrix(a) != IsMatrix(b) || ZVMinAnglesDifferencePi(turns * a.angle, turns * b.angle) > turns * kSameAngle)
        return false;
    const float common = IntersectionArea(a.corners, b.corners);
    return common >= sameOutline * (ZVPolygonArea(a.corners) + ZVPolygonArea(b.corners) - common);
}

std::vector<ZVRegion> BestOfEach(std::vector<ZVRegion> candidates, float sameOutline) {
    std::ranges::stable_sort(candidates, std::greater{}, &ZVRegion::promise);
    std::vector<ZVRegion> distinct;
    for (const ZVRegion& candidate : candidates) {
        const auto isSame = [&](const ZVRegion& kept) { return IsSameRegion(kept, candidate, sameOutline); };
        if (std::ranges::none_of(distinct, isSame)) distinct.push_back(candidate);
        if (distinct.size() == kMostRegions) break;
    }
    return distinct;
}

// Edges show best on a coarser level than the one a symbol reads best on, where a module is about three pixels wide.
void SettleLevel(ZVRegion& region, ZVImagesSet& images) {
    constexpr float kLeastMeanRun = 5.5f;  // a run is 1.5 to 2 modules
    const auto measure = [&] {
        const ZVQuad outline = region.ScaledDown(region.scale).corners;
        // Aslant, so as not to run along a boundary between rows.
        const float slant = region.type == ZVRegionType::kMatrix ? 0.2f : 0;
        return MeasureBars(images.Grey(region.scale), Lerp(outline[0], outline[3], 0.5f - slant),
                           Lerp(outline[1], outline[2], 0.5f + slant));
    };
    BarProfile profile = measure();
    while (region.scale > 1 && profile.meanRun < kLeastMeanRun) {
        region.scale /= 2;
        profile = measure();
    }
    region.sharpness = profile.contrastLoss;
}

}  // namespace

std::vector<ZVRegion> FindRegions(ZVImagesSet& images, const RegionSearch& search) {
    thread_local EdgeCells cells;
    std::vector<ZVRegion> candidates;
    for (const int scale : kPyramidScales) {
        // A level is made when it is first asked for, so the deadline comes before it.
        if (images.deadline.Passed()) break;
        const ZVImage& grey = images.Grey(scale);
        if (std::max(grey.contentWidth, grey.contentHeight) < kSmallestMeasuredLevel && scale > 1) break;
        // The matrix search reads magnitudes everywhere.
        if (search.matrices || search.everyEdgeRow)
            cells.Measure(images.Angles(scale), images.Magnitudes(scale), images.deadline);
        else
            cells.Measure(images.EvenRowAngles(scale), images.EvenRowMagnitudes(scale), images.deadline);
        const Level level{grey, cells, images.deadline};
        if (search.bars)
            AddAtFullSize(candidates, FindBarRegions(level, search.shortBars), scale, kLeastBarPromise[search.speed]);
        if (search.matrices) {
            const float leastPromise = search.relaxed ? 0 : kLeastMatrixPromise[search.speed];
            AddAtFullSize(candidates,
                          FindMatrixRegions(level, images.Magnitudes(scale), WidestBox(scale), leastPromise), scale,
                          leastPromise);
        }
    }
    std::vector<ZVRegion> regions = BestOfEach(std::move(candidates), kSameOutline[search.speed]);
    for (ZVRegion& region : regions) {
        if (images.deadline.Passed()) break;
        SettleLevel(region, images);
    }
    return regions;
}

}  // namespace NSZentrova
