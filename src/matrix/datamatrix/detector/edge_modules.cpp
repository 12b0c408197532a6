#include "matrix/datamatrix/detector/edge_modules.h"

#include <algorithm>

#include "imaging/kernels/exact_bilinear.h"

namespace NSZentrova::datamatrix {
namespace {

// Run i of a line lies between edges i and i + 1, which are distances from its start.
struct Runs {
    std::vector<float> edges;
    bool startsWithInk = false;

    int Count() const { return static_cast<int>(edges.size()) - 1; }
    float Width(int run) const { return edges[run + 1] - edges[run]; }
    // Half the distance between like edges, which ink spread does not change.
    float PitchAt(int run) const { return (edges[run + 2] - edges[run]) / 2; }
};

// The runs of ink and paper from `start`, from greys a pixel apart that are sampled a vector at a time, each as
// Bilinear samples it.
Runs MeasureRuns(const Ink& ink, ZVPoint start, ZVPoint direction, float length) {
    std::vector<float> greys(Truncate(length) + 1);
    ZVImageProcessing_SW_SIMD::SampleLineExactly(ink.image, start, direction, greys);
    Runs runs{.startsWithInk = ink.IsInk(greys[0])};
    runs.edges.reserve(greys.size() + 1);
    runs.edges.push_back(0);
    for (int distance = 1; distance < std::ssize(greys); ++distance) {
        const float grey = greys[distance];
        const float previous = greys[distance - 1];
        if (ink.IsInk(grey) != ink.IsInk(previous))
            runs.edges.push_back(distance - (grey - ink.threshold) / (grey - previous));
    }
    runs.edges.push_back(length);
    return runs;
}

float MedianPitch(const Runs& runs) {
    std::vector<float> pitches(runs.Count() - 1);
    for (size_t run = 0; run < pitches.size(); ++run) pitches[run] = runs.PitchAt(run);
    const auto middle = pitches.begin() + pitches.size() / 2;
    std::nth_element(pitches.begin(), middle, pitches.end());
    return *middle;
}

// A speck joins its neighbours; at either end of the line it is left out.
void RemoveSpecks(Runs& runs, float pitch) {
    constexpr float kSpeck = 0.25f;  // of a module
    const float speck = kSpeck * pitch;
    if (runs.Width(0) < speck) {
        runs.edges.erase(runs.edges.begin());
        runs.startsWithInk = !runs.startsWithInk;
    }
    if (runs.Width(runs.Count() - 1) < speck) runs.edges.pop_back();
    for (int run = runs.Count() - 2; run > 0; --run) {
        if (runs.Width(run) >= speck) continue;
        runs.edges.erase(runs.edges.begin() + run, runs.edges.begin() + run + 2);
        --run;
    }
}

bool IsClockPattern(const Runs& runs, float pitch) {
    constexpr float kTolerance = 0.3f;  // leaves room for perspective
    constexpr float kMinRegularShare = 0.65f;
    float regular = 0;
    for (int run = 0; run + 1 < runs.Count(); ++run)
        if (std::abs(runs.PitchAt(run) - pitch) <= kTolerance * pitch) regular += runs.PitchAt(run);
    return regular >= kMinRegularShare * (runs.edges.back() - runs.edges.front() - pitch);
}

}  // namespace

std::vector<EdgeModule> GetModulesFromEdge(const Ink& ink, ZVPoint start, ZVPoint end) {
    constexpr int kMostRunsOfSolidSide = 3;  // it may start and end in the quiet zone
    const float length = Length(end - start);
    if (!(length >= 1 && length < ink.image.width + ink.image.height)) return {};
    const ZVPoint direction = (end - start) / length;
    Runs runs = MeasureRuns(ink, start, direction, length);
    if (runs.Count() <= kMostRunsOfSolidSide) return {{Lerp(start, end, 0.5f), ink.At(Lerp(start, end, 0.5f))}};

    const float pitch = MedianPitch(runs);
    if (pitch < 1) return {};
    RemoveSpecks(runs, pitch);
    if (!IsClockPattern(runs, pitch)) return {};

    std::vector<EdgeModule> modules;
    modules.reserve(2 * runs.Count());
    bool isInk = runs.startsWithInk;
    for (int run = 0; run < runs.Count(); ++run) {
        // A lost module joins three into one. The runs at the ends may be long for reaching into the quiet zone.
        const bool isInner = run > 0 && run + 1 < runs.Count();
        constexpr float kMergedRun = 2.4f;  // modules: a run this long holds three, and each as much again two more
        const int count = isInner ? 1 + 2 * Truncate(runs.Width(run) / (kMergedRun * pitch)) : 1;
        for (int i = 0; i < count; ++i, isInk = !isInk)
            modules.push_back(
                {start + direction * (runs.edges[run] + runs.Width(run) * (i + 0.5f) / count), isInk, count == 1});
    }
    return modules;
}

}  // namespace NSZentrova::datamatrix
