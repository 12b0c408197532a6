// The line fit that drops outliers, on an edge of `range(0)` points of which a third are strays.
#include <benchmark/benchmark.h>

#include <random>

#include "foundation/fit.h"

namespace NSZentrova {
namespace {

// The edge runs from x = 100 to just short of 700 and climbs 0.3 per pixel; the fixed seed repeats
// the same strays for a given count.
std::vector<ZVPoint> EdgeWithStrays(int count) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<ZVPoint> points;
    for (int i = 0; i < count; ++i) {
        const float along = 600.f * static_cast<float>(i) / static_cast<float>(count);
        // The first draw picks the kind and a second its offset: 0.9 gives a stray 24 off the line
        // but an ordinary point only 0.4.
        const float off = unit(random) < 1.f / 3 ? (unit(random) - 0.5f) * 60 : (unit(random) - 0.5f);
        points.push_back({100 + along, 200 + 0.3f * along + off, 1});
    }
    return points;
}

void FitWithOutliers(benchmark::State& state) {
    const std::vector<ZVPoint> edge = EdgeWithStrays(static_cast<int>(state.range(0)));
    for ([[maybe_unused]] auto _ : state) {
        // Each pass fits a fresh copy, whose cost is in the time.
        std::vector<ZVPoint> points = edge;
        benchmark::DoNotOptimize(ZVLineFromPointsArrayWithCorrection(points, FitAxis::kWidest, 3, 1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FitWithOutliers)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace
}  // namespace NSZentrova
