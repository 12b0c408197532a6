#include "matrix/locator/finders/cross_check.h"

#include <algorithm>
#include <span>

#include "matrix/locator/ink.h"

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

std::optional<ZVFinder> QRCrossCheck(const ZVImage& image, ZVPoint center, int radius, int directions, int threshold) {
    const Ink ink = Ink::OfColourAt(image, threshold, center);
    constexpr float kSamplesPerRadius = 56;
    constexpr float kShortestStep = 0.33f;  // pixels
    const float step = std::max(radius / kSamplesPerRadius, kShortestStep);
    const float samplesPerModule = radius / step / kFinderModules;
    const WalkLimits limits{
        .center = Truncate(9 * samplesPerModule), .ring = Truncate(3 * samplesPerModule), .margin = 2};

    std::array<Chord, kMaxCrossCheckDirections> chords;
    int failures = 0;
    int failuresInARow = 0;
    int samples = 0;
    int shortest = WalkLimits::kNone;
    int longest = 0;
    for (int k = directions - 1; k >= 0; --k) {
        const auto runs =
            WalkDiameter(ink, center, Direction(-kPi / 2 - k * kPi / directions) * step, kFinderRings, limits);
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

    const float width = samples * step / (directions - failures);
    return ZVFinder{.kind = FinderKind::kQR,
                    .center = center,
                    .radius = width / 2,
                    .moduleSize = width / kFinderModules,
                    .darkCenter = !ink.inverted,
                    .corners = CornersOf(std::span(chords).first(directions))};
}

}  // namespace NSZentrova::ZVCommon2D
