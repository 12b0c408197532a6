// The six clusters of orientation modules around the bull's-eye tell how the symbol is turned and whether it is seen
// in a mirror. Each is sought at every rotation of the grid about the bull's-eye, and at offsets up to half a module,
// for the bull's-eye may be measured a little off.
#include <algorithm>
#include <array>

#include "matrix/locator/finders/bullseye.h"
#include "matrix/locator/ink.h"
#include "matrix/maxicode/detector.h"

namespace NSZentrova::maxicode {
namespace {

constexpr int kClusters = 6;
constexpr int kEdgePoints = 96;
constexpr float kBullseyeRadius = 4.5f;  // modules, to the outer edge of its outer ring

// Module 0 of a cluster lies on the circle of radius 6, module 1 outside it and modules 2 and 3 beside it; module 2
// belongs to the cluster when the symbol is read forward, module 3 when it is mirrored.
constexpr float kH = kRowPitch;
constexpr std::array<std::array<ZVPoint, 4>, kClusters> kClusterModules{{
    {{{-6, 0}, {-7, 0}, {-6.5f, -kH}, {-6.5f, kH}}},
    {{{-3, -6 * kH}, {-3.5f, -7 * kH}, {-2.5f, -7 * kH}, {-4, -6 * kH}}},
    {{{3, -6 * kH}, {3.5f, -7 * kH}, {4, -6 * kH}, {2.5f, -7 * kH}}},
    {{{6, 0}, {7, 0}, {6.5f, kH}, {6.5f, -kH}}},
    {{{3, 6 * kH}, {3.5f, 7 * kH}, {2.5f, 7 * kH}, {4, 6 * kH}}},
    {{{-3, 6 * kH}, {-3.5f, 7 * kH}, {-4, 6 * kH}, {-2.5f, 7 * kH}}},
}};

// Just outside the bull's-eye, where there are no modules. The other two points of the ring are data modules.
constexpr std::array<ZVPoint, 4> kQuietRing{{{-5, 0}, {-2.5f, -5 * kH}, {5, 0}, {-2.5f, 5 * kH}}};

enum Reading { kForward, kBackward };

struct ReadingRule {
    int thirdModule;
    // Bit 0 module 0, bit 1 module 1, bit 2 the third module; set for a dark module.
    std::array<int, kClusters> patterns;
    // Without these the placement is not trusted; the transform is fitted to them.
    std::array<int, 4> essential;
};

// The backward patterns are the forward ones of clusters 0, 5, 4, 3, 2, 1, which is what a mirror shows.
constexpr std::array kRules{ReadingRule{2, {5, 7, 0, 5, 3, 6}, {0, 3, 4, 5}},
                            ReadingRule{3, {5, 6, 3, 5, 0, 7}, {0, 1, 2, 3}}};

// The essential clusters of both readings first, so that a wrong rotation is dropped soon.
constexpr std::array kClusterOrder{0, 3, 4, 5, 1, 2};

struct Settings {
    int offsetSteps;  // each way, across half a module
    float scaleStep;
    int rotationStep;
};

Settings SettingsFor(int decodingSpeed) {
    switch (decodingSpeed) {
        case 0: return {3, 0.08f, 2};
        case 1: return {3, 0.08f, 1};
        default: return {5, 0.04f, 1};
    }
}

std::vector<float> ScalesFor(const Settings& settings) {
    constexpr float kFirst = 0.96f;
    constexpr float kLast = 1.0401f;
    std::vector<float> scales;
    for (float scale = kFirst; scale <= kLast; scale += settings.scaleStep) scales.push_back(scale);
    return scales;
}

bool IsEssential(const ReadingRule& rule, int cluster) { return std::ranges::count(rule.essential, cluster) > 0; }

struct ReadingState {
    bool measured = true;                                    // its third module is still sampled
    bool valid = true;                                       // every essential cluster so far was found
    bool perfect = true;                                     // every cluster so far was found
    int score = 0;                                           // matching offsets, over the clusters that were confirmed
    std::array<std::array<ZVPoint, 4>, kClusters> points{};  // where the modules were found
};

// The search at one rotation and scale.
class Placement {
public:
    Placement(const Ink& ink, const TransformationMatrix& toImage, int offsetSteps)
        : ink_(ink), toImage_(toImage), offsetSteps_(offsetSteps) {}

    bool HasQuietRing() const {
        return std::ranges::none_of(kQuietRing, [&](ZVPoint p) { return ink_.At(toImage_(p)); });
    }

    // The reading that all its essential clusters confirm, if any.
    std::optional<Reading> ReadClusters() {
        for (const int cluster : kClusterOrder) {
            SearchOffsets(cluster);
            if (!readings_[kForward].valid && !readings_[kBackward].valid) return std::nullopt;
        }
        const ReadingState& forward = readings_[kForward];
        const ReadingState& backward = readings_[kBackward];
        Reading chosen = kForward;
        if ((backward.valid && !forward.valid) || (backward.perfect && !forward.perfect) ||
            backward.score > forward.score)
            chosen = kBackward;
        if (!readings_[chosen].valid) return std::nullopt;
        return chosen;
    }

    ReadingState& State(Reading reading) { return readings_[reading]; }

private:
    int IsDark(int cluster, int module, ZVPoint offset) const {
        return ink_.At(toImage_(kClusterModules[cluster][module] + offset)) ? 1 : 0;
    }

    // Of modules 0 and 1.
    int SharedPattern(int cluster, ZVPoint offset) const {
        return IsDark(cluster, 0, offset) + 2 * IsDark(cluster, 1, offset);
    }

    int PatternAt(int cluster, Reading reading, ZVPoint offset, int shared) const {
        return shared + 4 * IsDark(cluster, kRules[reading].thirdModule, offset);
    }

    // Whether the cluster shows the pattern of each reading at the offset. Most placements are wrong, and fail on the
    // first module or two, so the modules are sampled one at a time, each only while some reading still needs it.
    std::array<bool, 2> Matches(int cluster, ZVPoint offset) const {
        std::array<bool, 2> matches{};
        for (const Reading reading : {kBackward, kForward}) matches[reading] = readings_[reading].measured;
        const auto require = [&](int module, int bit, auto readings) {
            const int dark = IsDark(cluster, module, offset);
            for (const Reading reading : readings)
                matches[reading] = matches[reading] && ((kRules[reading].patterns[cluster] >> bit) & 1) == dark;
        };
        for (const int module : {0, 1}) {
            if (!matches[kBackward] && !matches[kForward]) return matches;
            require(module, module, std::array{kBackward, kForward});
        }
        for (const Reading reading : {kBackward, kForward})
            if (matches[reading]) require(kRules[reading].thirdModule, 2, std::array{reading});
        return matches;
    }

    void SearchOffsets(int cluster) {
        std::array<int, 2> counts{};
        std::array<ZVPoint, 2> sums{};
        const float unit = 0.5f / static_cast<float>(offsetSteps_);
        for (int i = -offsetSteps_; i <= offsetSteps_; ++i) {
            for (int j = -offsetSteps_; j <= offsetSteps_; ++j) {
                const ZVPoint offset = ToPoint({i, j}) * unit;
                const std::array<bool, 2> matches = Matches(cluster, offset);
                for (const Reading reading : {kBackward, kForward}) {
                    if (matches[reading]) {
                        ++counts[reading];
                        sums[reading] += offset;
                    }
                }
            }
        }
        for (const Reading reading : {kForward, kBackward}) {
            ReadingState& state = readings_[reading];
            if (counts[reading] > 0) continue;
            state.perfect = false;
            if (IsEssential(kRules[reading], cluster)) state.measured = state.valid = false;
        }
        for (const Reading reading : {kForward, kBackward})
            if (readings_[reading].measured && counts[reading] > 0)
                Confirm(cluster, reading, sums[reading] / static_cast<float>(counts[reading]), counts[reading]);
    }

    // The cluster must show its pattern at the mean of the offsets at which it did.
    void Confirm(int cluster, Reading reading, ZVPoint offset, int count) {
        ReadingState& state = readings_[reading];
        for (int module = 0; module < 4; ++module)
            state.points[cluster][module] = toImage_(kClusterModules[cluster][module] + offset);
        if (PatternAt(cluster, reading, offset, SharedPattern(cluster, offset)) == kRules[reading].patterns[cluster]) {
            state.score += count;
            return;
        }
        state.perfect = false;
        if (IsEssential(kRules[reading], cluster)) state.valid = false;
    }

    const Ink& ink_;
    const TransformationMatrix& toImage_;
    int offsetSteps_;
    std::array<ReadingState, 2> readings_;
};

// The transform from the module frame, fitted to the essential clusters: each at its module with the best dot, at
// the dot when it is a good one. Only dark modules have dots, so the light ones simply lose. A mirrored symbol's frame
// is the candidate frame reflected.
TransformationMatrix FitToClusters(const MaxiCodeContainer& container, Reading reading, ReadingState& state) {
    constexpr float kLongestRun = 2;  // finder sizes
    const ReadingRule& rule = kRules[reading];
    const ZVFinder& finder = container.finder;
    ZVQuad frame;
    ZVQuad image;
    for (size_t k = 0; k < rule.essential.size(); ++k) {
        const int cluster = rule.essential[k];
        std::array<ZVPoint, 4>& points = state.points[cluster];
        int best = 0;
        float bestQuality = 0;
        std::optional<ZVDot> bestDot;
        for (const int module : {0, 1, rule.thirdModule}) {
            const auto dot = MeasureDot(container.image, finder, kLongestRun * finder.moduleSize, points[module]);
            if (dot && dot->quality > bestQuality) {
                best = module;
                bestQuality = dot->quality;
                bestDot = dot;
            }
        }
        if (bestQuality > kGoodDot) points[best] = bestDot->centre;
        const ZVPoint module = kClusterModules[cluster][best];
        frame[k] = reading == kBackward ? ZVPoint{module.x, -module.y} : module;
        image[k] = points[best];
    }
    return quadrilateralToQuadrilateral(frame, image);
}

// A placement found again at another scale replaces those of its rotation that scored lower, or joins them.
void Merge(const ZVMaxiOM& candidate, std::vector<ZVMaxiOM>& candidates) {
    bool replaced = false;
    for (ZVMaxiOM& listed : candidates) {
        if (listed.rotation == candidate.rotation && listed.score < candidate.score) {
            listed = candidate;
            replaced = true;
        }
    }
    if (!replaced) candidates.push_back(candidate);
}

// The bull's-eye's edge as a fitted ellipse, when it was seen at a slant.
ZVFinder WithFittedEdge(const ZVFinder& finder) {
    ZVFinder fitted = finder;
    if (const auto transform = ZVCommon2D::GetTransformFromFinder(fitted))
        ZVCommon2D::TransformFinderEdgePoints(fitted, *transform);
    return fitted;
}

}  // namespace

std::vector<ZVMaxiOM> MaxiCodeDetector::FindOrientationModules() const {
    const ZVFinder& finder = container_.finder;
    const ZVFinder fitted = WithFittedEdge(finder);
    if (fitted.edgePoints.size() != kEdgePoints) return {};
    const auto edge = [&](int i) { return fitted.edgePoints[i % kEdgePoints]; };
    const Ink ink{container_.image, finder.threshold, finder.darkCenter};
    const Settings settings = SettingsFor(container_.decodingSpeed);

    std::vector<ZVMaxiOM> candidates;
    for (const float scale : ScalesFor(settings)) {
        const float radius = kBullseyeRadius * scale;
        const ZVQuad rim{{-radius, 0}, {0, -radius}, {radius, 0}, {0, radius}};
        for (int rotation = 0; rotation < kEdgePoints; rotation += settings.rotationStep) {
            if (container_.deadline.Passed()) return {};
            const auto toImage = quadrilateralToQuadrilateral(
                rim, {edge(rotation), edge(rotation + 24), edge(rotation + 48), edge(rotation + 72)});
            Placement placement(ink, toImage, settings.offsetSteps);
            if (!placement.HasQuietRing()) continue;
            const auto reading = placement.ReadClusters();
            if (!reading) continue;
            ReadingState& state = placement.State(*reading);
            Merge({.rotation = rotation,
                   .score = static_cast<float>(state.perfect ? 2 * state.score : state.score),
                   .inverted = finder.darkCenter,
                   .transform = FitToClusters(container_, *reading, state),
                   .scale = scale},
                  candidates);
        }
    }
    return candidates;
}

}  // namespace NSZentrova::maxicode
