// Pre-processing and region finding, per frame of 1280x720 and 1920x1080.
#include <benchmark/benchmark.h>

#include "imaging/kernels/kernels.h"
#include "imaging/regions/region_finder.h"
#include "support/render.h"

namespace NSZentrova {
namespace {

using namespace ZVImageProcessing_SW_SIMD;

// Dull enough for auto-levels to work on it, and covered in edges so that no kernel gets off lightly.
ZVImage BusyFrame(const benchmark::State& state) {
    // The argument is the height and the width follows at 16:9, so 720 gives 1280 and 1080 gives
    // 1920.
    const int height = static_cast<int>(state.range(0));
    Scene scene(height * 16 / 9, height);
    // One symbol to each cell of 320x240, centred in it: 12 symbols at 1280x720 and 24 at
    // 1920x1080.
    for (int y = 120; y < height; y += 240)
        for (int x = 160; x < height * 16 / 9; x += 320)
            scene.Place(BARCODE_QRCODE, "Pre-processing", {.pitch = 6, .degrees = 20, .centre = ToPoint({x, y})});
    return scene.Photograph({.blur = 0.6f, .noise = 2, .ink = 50, .paper = 200});
}

// Runs one kernel over the same frame. The two images outlive the passes, so a kernel meets its
// own earlier output and not new images; `first` starts as a copy of the frame and `second` empty,
// and a kernel with one output ignores the latter.
template <class Kernel>
void Time(benchmark::State& state, Kernel kernel) {
    const ZVImage frame = BusyFrame(state);
    ZVImage first = frame.Clone();
    ZVImage second;
    for ([[maybe_unused]] auto _ : state) kernel(frame, first, second);
}

void Halving(benchmark::State& state) {
    Time(state, [](const ZVImage& frame, ZVImage& half, ZVImage&) { ScaleDown2x(frame, half); });
}
void Gradients(benchmark::State& state) {
    Time(state, [](const ZVImage& frame, ZVImage& angles, ZVImage& magnitudes) {
        CreateAnglesMagnitudesImages(frame, angles, magnitudes);
    });
}
void Dilation(benchmark::State& state) {
    Time(state, [](const ZVImage& frame, ZVImage& out, ZVImage&) { DilateImage(frame, out); });
}

// Auto-levels, both pyramids, illumination correction and the gradients of every level.
void PreProcessing(benchmark::State& state) {
    const ZVImage frame = BusyFrame(state);
    ZVImagesSet images;
    for ([[maybe_unused]] auto _ : state) {
        // Loading is inside the loop, so every pass starts again from the frame and pays for all
        // the stages.
        images.Load(frame);
        for (const int scale : kPyramidScales) {
            images.Corrected(scale);
            images.Magnitudes(scale);
        }
    }
}

void RegionFinding(benchmark::State& state) {
    const ZVImage frame = BusyFrame(state);
    ZVImagesSet images;
    // Loaded once before the timing, unlike in PreProcessing, so the cost of loading stays out of
    // the figure.
    images.Load(frame);
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(FindRegions(images, {.bars = true, .matrices = true}));
}

// Gives the heights that BusyFrame reads back as `range(0)`.
void CameraSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(720)->Arg(1080)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Halving)->Apply(CameraSizes);
BENCHMARK(Gradients)->Apply(CameraSizes);
BENCHMARK(Dilation)->Apply(CameraSizes);
BENCHMARK(PreProcessing)->Apply(CameraSizes);
BENCHMARK(RegionFinding)->Apply(CameraSizes);

}  // namespace
}  // namespace NSZentrova
