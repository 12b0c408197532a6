#include "matrix/locator/finders/cross_check.h"

#include <algorithm>
#include <span>

namespace NSZentrova::ZVCommon2D {
namespace {

constexpr float kWorstQuality = 4;
constexpr float kMaxLengthRatio = 2.5f;

// 0 for exactly 1:1:3:1:1, larger for worse. Ink and paper are judged apart, which forgives ink spread.
float QRGetStatesQuality(const Diameter& runs) {
    const auto& forward = runs.forward.counts;
    const auto& backward = runs.backward.counts;
    const float ink = forward[2] + runs.CenterRun() + backward[2];
    const float paper = forward[1] + backward[1];
    if (std::abs(paper / 2 - ink / 5) > (ink + paper) / kFinderModules) return std::numeric_limits<float>::infinity();

    const auto penalty = [](float run, float modules, float moduleSize) {
        const float error = 1 + std::abs(run / moduleSize - modules);
        return error * error - 1;
    };
    return penalty(forward[2], 1, ink / 5) + penalty(forward[1], 1, paper / 2) + penalty(runs.CenterRun(), 3, ink / 5) +
           penalty(backward[1], 1, paper / 2) + penalty(backward[2], 1, ink / 5);
}

struct Chord {
    int samples = 0;  // 0 for a direction that failed
    ZVPoint forwardEnd;
    ZVPoint backwardEnd;
};

// The longest chord of a square is one diagonal; the other is the longest within 45 degrees of its perpendicular.
ZVQuad CornersOf(std::span<const Chord> chords) {
    const size_t count = chords.size();
    const auto longestAmong = [&](size_t first, size_t candidates) {
        size_t longest = first % count;
        for (size_t i = first; i < first + candidates; ++i)
            if (chords[i % count].samples > chords[longest].samples) longest = i % count;
        return longest;
    };
    const size_t first = longestAmong(0, count);
    const size_t second = longestAmong(first + count / 4, count / 2);
    return {chords[first].forwardEnd, chords[second].forwardEnd, chords[first].backwardEnd, chords[second].backwardEnd};
}

}  // namespace

void QRCrossCheck::Aim(ZVPoint center, int radius) {
    constexpr float kSamplesPerRadius = 56;
    constexpr float kShortestStep = 0.33f;  // pixels
    center_ = center;
    step_ = std::max(radius / kSamplesPerRadius, kShortestStep);
    const float samplesPerModule = radius / step_ / kFinderModules;
    // Beyond the picture lies paper, so a finder printed to the picture's edge ends its outer ring there.
    limits_ = {
        .center = Truncate(9 * samplesPerModule), .ring = Truncate(3 * samplesPerModule), .lastRingToBorder = true};
    lines_.Aim(center);
}

// Direction k of fewer is direction k * spacing of all: the angles are the same to the last bit, as the spacing is a
// power of two.
SampledLine& QRCrossCheck::Line(int direction) {
    return lines_.Line(direction,
                       [&] { return Direction(-kPi / 2 - direction * kPi / kMaxCrossCheckDirections) * step_; });
}

std::optional<ZVFinder> QRCrossCheck::At(int threshold, int directions) {
    constexpr float kCenterMargin = 2;  // pixels from the picture's border
    if (!IsSampleable(image_, center_, kCenterMargin)) return std::nullopt;
    const Ink ink = Ink::OfColourAt(image_, threshold, center_);
    const int spacing = kMaxCrossCheckDirections / directions;
    std::array<Chord, kMaxCrossCheckDirections> chords;
    int failures = 0;
    int failuresInARow = 0;
    int samples = 0;
    int shortest = WalkLimits::kNone;
    int longest = 0;
    for (int k = directions - 1; k >= 0; --k) {
        const auto runs = WalkDiameter(ink, Line(k * spacing), kFinderRings, limits_);
        if (!runs || QRGetStatesQuality(*runs) > kWorstQuality) {
            if (++failures > directions / 5 || ++failuresInARow > directions / 10) return std::nullopt;
            continue;
        }
        failuresInARow = 0;
        chords[k] = {runs->Total(), runs->forward.FirstBeyond(kFinderRings), runs->backward.FirstBeyond(kFinderRings)};
        samples += runs->Total();
        shortest = std::min(shortest, runs->Total());
        longest = std::max(longest, runs->Total());
        if (longest > kMaxLengthRatio * shortest) return std::nullopt;
    }

    const float width = samples * step_ / (directions - failures);
    return ZVFinder{.kind = FinderKind::kQR,
                    .center = center_,
                    .radius = width / 2,
                    .moduleSize = width / kFinderModules,
                    .darkCenter = !ink.inverted,
                    .corners = CornersOf(std::span(chords).first(directions))};
}

}  // namespace NSZentrova::ZVCommon2D
