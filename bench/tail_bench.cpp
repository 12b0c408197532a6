// The cases that real pictures make slow: a small photo of a QR or of a retail symbol, large frames with one QR or
// none, a QR that fills its frame, a texture of fine print that holds none, and a large frame's first decode under a
// short deadline. Each reports whether its symbol was read, so that a faster reading that reads less shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>

#include "model/options.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;

constexpr std::string_view kMessage = "https://zentrova.example/p/2041?lot=7788";

Config CommonDecoders(int speed) {
    Config config =
        ConfigFor({kAztec, kAztecCompact, kQR, kQRMicro, kCode128, kCode93, kCode39, kCodabar, kInterleaved25, kUpcA,
                   kUpcE, kEan13, kEan8, kPDF417, kDatamatrix, kDatabar14, kDatabarLimited, kDatabarExpanded});
    config.decodingSpeed = speed;
    return config;
}

ZVImage QRFrame(int width, int height, float pitch) {
    Scene scene(width, height);
    scene.Place(BARCODE_QRCODE, std::string(kMessage), {.pitch = pitch, .degrees = 8});
    return scene.Photograph({.blur = 0.7f, .noise = 3, .ink = 40, .paper = 210});
}

// Fine print in rows and columns, whose edges are dense enough for the region finder to take it for symbols.
ZVImage Texture(int width, int height) {
    std::mt19937 random(3);
    ZVImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.At(x, y) = ((x / 3 + y / 4) % 3 == 0) != (random() % 5 == 0) ? 60 : 200;
    return image;
}

void Time(benchmark::State& state, const ZVImage& frame, const Config& config, bool expectsRead) {
    std::size_t read = 0;
    for ([[maybe_unused]] auto _ : state) {
        const auto results = Scan(frame, config);
        read += !results.empty();
        benchmark::DoNotOptimize(results);
    }
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    if (!expectsRead) state.counters["read"] = static_cast<double>(read);  // anything read here is wrong
}

void SmallQRPhoto(benchmark::State& state) {
    Time(state, QRFrame(272, 272, 4), CommonDecoders(static_cast<int>(state.range(0))), true);
}
// Scanned as retail photos are: for the two symbologies of a can's label, with the deblurring that soft ones need.
void SmallRetailPhoto(benchmark::State& state) {
    Scene scene(272, 272);
    scene.Place(BARCODE_EANX, "5901234123457", {.height = 60, .pitch = 2, .degrees = 4});
    Config config = ConfigFor({kEan13, kUpcA});
    config.decodingSpeed = static_cast<int>(state.range(0));
    config.upcEanDeblur = true;
    Time(state, scene.Photograph({.blur = 0.8f, .noise = 4, .ink = 50, .paper = 200}), config, true);
}
void QRIn720p(benchmark::State& state) {
    Time(state, QRFrame(1280, 720, 4), CommonDecoders(static_cast<int>(state.range(0))), true);
}
void EmptyIn720p(benchmark::State& state) {
    Scene scene(1280, 720);
    Time(state, scene.Photograph({.blur = 0.7f, .noise = 3}), CommonDecoders(static_cast<int>(state.range(0))), false);
}
void QRFillingTheFrame(benchmark::State& state) {
    Time(state, QRFrame(1280, 1280, 32), CommonDecoders(static_cast<int>(state.range(0))), true);
}
void TextureWithoutSymbol(benchmark::State& state) {
    Time(state, Texture(640, 480), CommonDecoders(static_cast<int>(state.range(0))), false);
}

// A thread's working images are its own, so on a new thread the decode writes to fresh memory, as the first large frame
// of a process does; what runs on past the deadline shows in the time. The frame has edges everywhere, so that every
// stage has work for more than the deadline.
void LargeFrameFirstUnderDeadline(benchmark::State& state) {
    constexpr int kTimeoutMs = 10;
    const ScopedOption timeout(options::decodingTimeoutMs, kTimeoutMs);
    const ZVImage frame = Texture(2080, 2192);
    const Config config = CommonDecoders(static_cast<int>(state.range(0)));
    std::size_t read = 0;
    for ([[maybe_unused]] auto _ : state) {
        std::chrono::duration<double> elapsed{};
        std::thread([&] {
            const auto start = std::chrono::steady_clock::now();
            read += !Scan(frame, config).empty();
            elapsed = std::chrono::steady_clock::now() - start;
        }).join();
        state.SetIterationTime(elapsed.count());
    }
    state.counters["read"] = static_cast<double>(read);  // anything read here is wrong
}

BENCHMARK(SmallQRPhoto)->ArgName("speed")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallRetailPhoto)->ArgName("speed")->DenseRange(1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(QRIn720p)->ArgName("speed")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyIn720p)->ArgName("speed")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(QRFillingTheFrame)->ArgName("speed")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TextureWithoutSymbol)->ArgName("speed")->DenseRange(1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeFrameFirstUnderDeadline)
    ->ArgName("speed")
    ->DenseRange(1, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace NSZentrova
