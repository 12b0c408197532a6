// The grid is sampled in a square spiral out from the bull's-eye. On the way, dots are measured at dark modules in each
// quarter of the symbol, and after each ring the transform is refitted to the four best spread of them, so that the
// outer rows are read with a transform fitted to the symbol itself rather than to the bull's-eye alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "foundation/geometry.h"
#include "matrix/locator/ink.h"
#include "matrix/maxicode/detector.h"

namespace NSZentrova::maxicode {
namespace {

constexpr int kMaxRings = 117;
constexpr size_t kDotsPerQuadrantConsidered = 4;  // the newest of each quadrant
constexpr float kLongestRun = 1.5f;               // finder sizes

// 0 below the bull's-eye, 1 to its right, 2 above, 3 to its left.
int QuadrantOf(ZVPointInt cell) {
    const ZVPoint p = CellCentre(cell);
    float angle = std::atan2(p.x, p.y);
    if (angle < 0) angle += 2 * kPi;
    return static_cast<int>(std::floor(angle * 2 / kPi + 0.5f)) % 4;
}

// Whether the three points make a right angle at the middle one, and by how much they miss it.
std::optional<float> RightAngleDeviation(ZVPoint before, ZVPoint corner, ZVPoint after) {
    constexpr float kMostDeviation = kPi / 4;
    const float deviation = ZVMinAnglesDifferencePi(ZVCalculateAngle(before, corner, after), kPi / 2);
    return deviation <= kMostDeviation ? std::optional(deviation) : std::nullopt;
}

// Large and square: the quadrilateral of cells, one from each quadrant, on which a refit is surest.
std::optional<float> QuadValue(const ZVQuad& cells) {
    constexpr float kLeastSpacing = 6;  // cells
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (ZVDistanceBetweenTwoPoints(cells[i], cells[j]) < kLeastSpacing) return std::nullopt;
    float deviations = 0;
    for (int k = 0; k < 4; ++k) {
        const auto deviation = RightAngleDeviation(cells[(k + 3) % 4], cells[k], cells[(k + 1) % 4]);
        if (!deviation) return std::nullopt;
        deviations += *deviation;
    }
    return ZVPolygonArea(cells) * (3 - deviations);
}

// The last few cells of a list, newest first.
struct Newest {
    std::array<ZVPointInt, kDotsPerQuadrantConsidered> cells;
    size_t count;

    explicit Newest(const std::vector<ZVPointInt>& list) : count(std::min(list.size(), cells.size())) {
        std::copy_n(list.rbegin(), count, cells.begin());
    }
    auto begin() const { return cells.begin(); }
    auto end() const { return cells.begin() + count; }
};

class GridSampler {
public:
    GridSampler(MaxiCodeContainer& container, const ZVMaxiOM& candidate, ZVMaxiGrid& grid)
        : container_(container),
          finder_(container.finder),
          inverted_(candidate.inverted),
          grid_(grid),
          toImage_(candidate.transform) {}

    void Spiral() {
        constexpr std::array<ZVPointInt, 4> kDirections{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
        ZVPointInt position{14, 15};
        SampleCell(position, false);
        int stepLength = 1;
        float bestQuad = -1;
        for (int ring = 0; ring < kMaxRings && visited_ < kCells; ++ring) {
            const size_t dotsBefore = DotCount();
            for (size_t direction = 0; direction < kDirections.size() && visited_ < kCells; ++direction) {
                for (int step = 0; step < stepLength && visited_ < kCells; ++step) {
                    position = position + kDirections[direction];
                    if (!IsCell(position)) continue;
                    const int quadrant = QuadrantOf(position);
                    if (SampleCell(position, quadrantCounts_[quadrant] > 0)) ++quadrantCounts_[quadrant];
                }
                // Each half ring may add a dot in every quadrant.
                if (direction % 2 == 1) {
                    quadrantCounts_.fill(0);
                    ++stepLength;
                }
            }
            if (DotCount() > dotsBefore) RefitToDots(bestQuad);
        }
    }

    ZVQuad Corners() const {
        constexpr float kHalfHeight = 16 * kRowPitch + 0.5f;
        return toImage_(
            ZVQuad{{-14.5f, -kHalfHeight}, {15.5f, -kHalfHeight}, {15.5f, kHalfHeight}, {-14.5f, kHalfHeight}});
    }

private:
    // Samples a module's grey at its centre; true when a dot was found there.
    bool SampleCell(ZVPointInt cell, bool quadrantHasDot) {
        ++visited_;
        const int content = kModuleMap[cell.y][cell.x];
        if (content == kLightOrientation || content == kNoModule) return false;
        ZVMaxiGridCell& sampled = grid_[cell.y][cell.x];
        const ZVPoint p = toImage_(CellCentre(cell));
        sampled.grey = IsSampleable(container_.image, p) ? Bilinear(container_.image, p) : 0;
        const auto threshold = static_cast<float>(finder_.threshold);
        sampled.bit = inverted_ ? sampled.grey > threshold : sampled.grey < threshold;
        sampled.samplePosition = p;
        if (quadrantHasDot || !sampled.bit) return false;

        const auto cached = CachedDot(p);
        const auto found = cached ? std::optional(cached->centre) : MeasureNewDot(p);
        if (!found || (cached && cached->quality <= kGoodDot)) return false;
        sampled.dotPosition = *found;
        quadrantDots_[QuadrantOf(cell)].push_back(cell);
        return true;
    }

    // The best dot measured near p for this or an earlier candidate.
    std::optional<ZVDot> CachedDot(ZVPoint p) const {
        const float reach = 0.5f * finder_.moduleSize;
        std::optional<ZVDot> best;
        for (const ZVDot& dot : container_.dots) {
            const ZVPoint d = dot.centre - p;
            if (std::abs(d.x) < reach && std::abs(d.y) < reach && Length(d) < reach &&
                dot.quality > (best ? best->quality : 0))
                best = dot;
        }
        return best;
    }

    // The dot's centre when it is a good one. Every measurement is cached, good or not.
    std::optional<ZVPoint> MeasureNewDot(ZVPoint p) {
        const auto dot = MeasureDot(container_.image, finder_, kLongestRun * finder_.moduleSize, p);
        container_.dots.push_back(dot.value_or(ZVDot{.centre = p, .size = finder_.moduleSize}));
        if (!dot || dot->quality <= kGoodDot) return std::nullopt;
        return dot->centre;
    }

    size_t DotCount() const {
        size_t count = 0;
        for (const auto& dots : quadrantDots_) count += dots.size();
        return count;
    }

    // The corners A, B, C and D come from the quadrants 0, 1, 2 and 3. Of equal values, the first found wins.
    void RefitToDots(float& bestQuad) {
        std::optional<std::array<ZVPointInt, 4>> best;
        float bestValue = 0;
        for (const ZVPointInt a : Newest(quadrantDots_[0]))
            for (const ZVPointInt b : Newest(quadrantDots_[1]))
                for (const ZVPointInt c : Newest(quadrantDots_[2]))
                    for (const ZVPointInt d : Newest(quadrantDots_[3])) {
                        const auto value = QuadValue({ToPoint(a), ToPoint(b), ToPoint(c), ToPoint(d)});
                        if (value && (!best || *value > bestValue)) {
                            best = {a, b, c, d};
                            bestValue = *value;
                        }
                    }
        if (!best || bestValue <= 0 || bestValue <= bestQuad) return;
        bestQuad = bestValue;
        ZVQuad frame;
        ZVQuad image;
        for (int k = 0; k < 4; ++k) {
            frame[k] = CellCentre((*best)[k]);
            image[k] = grid_[(*best)[k].y][(*best)[k].x].dotPosition;
        }
        toImage_ = quadrilateralToQuadrilateral(frame, image);
    }

    MaxiCodeContainer& container_;
    const ZVFinder& finder_;
    bool inverted_;
    ZVMaxiGrid& grid_;
    TransformationMatrix toImage_;
    int visited_ = 0;
    std::array<std::vector<ZVPointInt>, 4> quadrantDots_;
    std::array<int, 4> quadrantCounts_{};  // dots found in the current half ring
};

}  // namespace

std::optional<ZVDot> MeasureDot(const ZVImage& image, const ZVFinder& finder, float longestRun, ZVPoint at) {
    constexpr float kEdgeShare = 0.9f;  // of the directions from its centre, in which a dot's edge must be found
    constexpr int kThresholdStep = 20;
    const DotsDetectorConfig config{.maxDotSize = longestRun, .minQuality = kEdgeShare};
    const int t = finder.threshold;
    const std::array thresholds{t, t + kThresholdStep, t - kThresholdStep};
    const float step = std::max(0.125f * finder.moduleSize, 0.5f);
    return DotsDetector::GetDotQualityT(
        config, image, {.centre = at, .dark = !finder.darkCenter, .size = finder.moduleSize}, thresholds, step);
}

std::vector<int> MaxiCodeDetector::SampleGrid(const ZVMaxiOM& candidate, ZVMaxiGrid& grid) {
    GridSampler sampler(container_, candidate, grid);
    sampler.Spiral();
    container_.corners = sampler.Corners();
    std::vector<int> codewords(kCodewords, 0);
    for (int bit = 0; bit < kBits; ++bit) {
        const ZVPointInt cell = kBitCells[bit];
        codewords[bit / 6] |= (grid[cell.y][cell.x].bit ? 1 : 0) << (5 - bit % 6);
    }
    return codewords;
}

}  // namespace NSZentrova::maxicode
