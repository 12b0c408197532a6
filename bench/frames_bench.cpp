// Read rates and times of whole frames through the engine. Each symbology is photographed on a page of print under
// several conditions; `read` is the share of frames whose symbol was read and `wrong` counts any other result.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <latch>
#include <random>

#include "foundation/geometry.h"
#include "model/options.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;

struct Symbol {
    DecoderType decoder;
    int symbology;
    std::string_view data;
    // Taken from `data` when an entry gives no text, which works only while `data` is declared
    // first. UPC-E needs its own, as its check digit is read too: 0123456 comes back as 01234565.
    std::string_view text = data;  // as it is read
    float zoom = 1;                // dots, hexagons and postal bars need more pixels than square modules
    RenderOptions options = {};
};

constexpr std::string_view kSentence = "The quick brown fox jumps over the lazy dog, 0123456789 times.";

// The first entry is also the symbol that FrameSize and Asynchronous photograph, so changing the
// order changes what they measure.
const std::vector<Symbol> kSymbols{
    {kEan13, BARCODE_EANX, "4006381333931"},
    {kUpcE, BARCODE_UPCE, "0123456", "01234565"},
    {kCode128, BARCODE_CODE128, "Zv-2041"},
    {kCode39, BARCODE_CODE39, "ZV-2041"},
    {kInterleaved25, BARCODE_C25INTER, "1234567890"},
    {kDatabar14, BARCODE_DBAR_OMN, "0950110153001", "0109501101530010"},
    {kDatabarExpanded, BARCODE_DBAR_EXP, "[01]98898765432106[3103]001750", "01988987654321063103001750"},
    {kPostalIMB, BARCODE_USPS_IMAIL, "01234567094987654321", "01234567094987654321", 1.2f},
    {kRoyalMail, BARCODE_RM4SCC, "LU178XE2B", "LU178XE2B", 1.2f},
    {kQR, BARCODE_QRCODE, kSentence, kSentence, 1.3f},
    {kDatamatrix, BARCODE_DATAMATRIX, kSentence, kSentence, 1.3f},
    {kAztecCompact, BARCODE_AZTEC, kSentence, kSentence, 1.3f},
    {kPDF417, BARCODE_PDF417, kSentence},
    {kMaxiCode, BARCODE_MAXICODE, "PARCEL 2041", "PARCEL 2041", 2.4f},
    {kDotcode, BARCODE_DOTCODE, "A20417788", "A20417788", 2.2f, {.dotSize = 0.75f}},
};

// Blur is in modules.
struct Condition {
    // Pixels per module in a frame 720 high, before the symbol's zoom; Photograph scales it with
    // the height.
    float pitch;
    float tilt = 0;
    float blur = 0.15f;
    int contrast = 200;
    float noise = 2;
};
// The first is the plain case, which FrameSize and Asynchronous use by its index; the others each
// make it harder in one respect, or two for the dull and noisy one.
constexpr Condition kConditions[] = {
    {.pitch = 3.5f},
    {.pitch = 3.5f, .tilt = 0.12f},
    {.pitch = 3.5f, .blur = 0.45f},
    {.pitch = 3.5f, .contrast = 60, .noise = 4},
    {.pitch = 1.8f},
};
constexpr int kPosesPerCondition = 6;

// 255 where the page is blank.
ZVImage PageOfPrint(int width, int height, std::mt19937& random) {
    // Keeps the density of print alike at every size: 1280x720 is 921,600 pixels and gets 20
    // lines.
    constexpr int kPixelsPerLine = 45'000;
    PIX* page = pixCreate(width, height, 8);
    pixSetAll(page);
    L_BMF* font = bmfCreate(nullptr, 8);
    for (int line = 0; line < width * height / kPixelsPerLine; ++line) {
        // The sentence has 62 characters and the start is at most 29, so a full 30 are always
        // there to take.
        const std::string words(kSentence.substr(random() % 30, 30));
        // The height must be over 40, or the remainder would be taken by zero. A line may start
        // near the right edge and be cut off there.
        pixSetTextline(page, font, words.c_str(), 40, random() % width, 40 + random() % (height - 40), nullptr,
                       nullptr);
    }
    ZVImage image(width, height);
    // Leptonica packs pixels into 32-bit words and counts its row stride in words, so bytes are
    // fetched with its macro, which allows for the machine's byte order; a plain copy of rows
    // would shuffle them on little-endian machines.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.At(x, y) = GET_DATA_BYTE(pixGetData(page) + y * pixGetWpl(page), x);
    bmfDestroy(&font);
    pixDestroy(&page);
    return image;
}

// Places the symbol at a random angle, photographs it, then lays print over everything but a label
// around it. The seed settles the angle and the print, so a frame can be made again.
ZVImage Photograph(const Symbol& symbol, const Condition& condition, int height, unsigned seed) {
    constexpr float kQuietModules = 14;
    std::mt19937 random(seed);
    RenderOptions options = symbol.options;
    // A QR at pitch 3.5 and zoom 1.3 gets 4.55 pixels a module at height 720, and 6.825 at 1080.
    options.pitch = condition.pitch * symbol.zoom * height / 720;
    options.degrees = random() % 360;
    options.tilt = condition.tilt;
    // From modules to pixels, without the zoom: 0.15 at pitch 3.5 is 0.525 pixels, while at pitch
    // 1.8 it would be 0.27 and is raised to 0.5.
    options.blur = std::max(0.5f, condition.blur * condition.pitch * height / 720);
    options.paper = options.ink + condition.contrast;
    options.noise = condition.noise;
    options.seed = seed;

    Scene scene(height * 16 / 9, height);
    const ZVQuad outline = scene.Place(symbol.symbology, symbol.data, options);
    // The label follows the symbol's own axes, so it turns and tilts with it. It leaves 14 modules
    // clear at the sides and 7 above and below; print any closer would break into the quiet zone.
    const ZVPoint across = Normalized(outline[1] - outline[0]) * (kQuietModules * options.pitch);
    const ZVPoint down = Normalized(outline[3] - outline[0]) * (kQuietModules * options.pitch / 2);
    const ZVQuad label{outline[0] - across - down, outline[1] + across - down, outline[2] + across + down,
                       outline[3] - across + down};
    ZVImage frame = scene.Photograph(options);
    const ZVImage print = PageOfPrint(frame.width, frame.height, random);
    // Print goes on after the photograph is taken, so it stays sharp and free of noise whatever
    // the condition.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (print.At(x, y) < 255 && !ZVPointInQuad(ToPoint({x, y}), label)) frame.At(x, y) = options.ink;
    return frame;
}

void ReadFrames(benchmark::State& state, const Symbol& symbol) {
    std::vector<ZVImage> frames;
    // The number of frames so far is the seed, so the 30 frames differ from one another while
    // every symbol meets the same seeds.
    for (const Condition& condition : kConditions)
        for (int pose = 0; pose < kPosesPerCondition; ++pose)
            frames.push_back(Photograph(symbol, condition, 720, frames.size()));
    Config config = ConfigFor({symbol.decoder});
    config.decodingSpeed = static_cast<int>(state.range(0));

    int read = 0;
    int wrong = 0;
    // Moves on one frame per pass and never wraps, so the iterations must not exceed the frames;
    // the registration below fixes them at the same product of conditions and poses.
    auto frame = frames.begin();
    for ([[maybe_unused]] auto _ : state) {
        const auto results = Scan(*frame++, config);
        // A frame that gives the right text twice counts as read once and adds nothing to `wrong`;
        // one right result among three adds 2.
        const auto right = std::ranges::count(results, symbol.text, &BaseResult::textualData);
        read += right > 0;
        wrong += results.size() - right;
    }
    state.counters["read"] = static_cast<double>(read) / frames.size();
    state.counters["wrong"] = wrong;
}

Config CommonDecoders() {
    Config config =
        ConfigFor({kAztec, kAztecCompact, kQR, kQRMicro, kCode128, kCode93, kCode39, kCodabar, kInterleaved25, kUpcA,
                   kUpcE, kEan13, kEan8, kPDF417, kDatamatrix, kDatabar14, kDatabarLimited, kDatabarExpanded});
    config.decodingSpeed = 1;
    return config;
}

void OnlyPrint(benchmark::State& state) {
    std::mt19937 random(1);
    const ZVImage page = PageOfPrint(1280, 720, random);
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(Scan(page, CommonDecoders()));
}

void TwelveSymbols(benchmark::State& state) {
    Scene scene(1280, 720);
    // Four columns by three rows, each column of one kind: symbol 5 is a Data Matrix centred at
    // (480, 360). The last digit repeats for symbols 10 and 11, but under another symbology than 0
    // and 1, so all twelve stay distinct.
    for (int i = 0; i < 12; ++i) {
        constexpr int kKinds[] = {BARCODE_EANX, BARCODE_DATAMATRIX, BARCODE_MICROQR, BARCODE_AZTEC};
        scene.Place(kKinds[i % 4], "40063813339" + std::to_string(i % 10),
                    {.pitch = i % 4 == 0 ? 2.2f : 4,
                     .degrees = i - 6.f,
                     .centre = ToPoint({160 + i % 4 * 320, 120 + i / 4 * 240})});
    }
    const ZVImage frame = scene.Photograph({.blur = 0.5f, .noise = 2});
    // The counter is overwritten in each pass, so it reports the last scan and not a sum.
    for ([[maybe_unused]] auto _ : state) state.counters["symbols"] = Scan(frame, CommonDecoders()).size();
}

void FrameSize(benchmark::State& state) {
    const ZVImage frame = Photograph(kSymbols.front(), kConditions[0], static_cast<int>(state.range(0)), 1);
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(Scan(frame, CommonDecoders()));
}

void Asynchronous(benchmark::State& state) {
    constexpr int kBatch = 48;
    const ScopedOption tasks(options::maximumProcessingTasks, static_cast<int>(state.range(0)));
    const ZVImage frame = Photograph(kSymbols.front(), kConditions[0], 720, 1);
    const Config config = CommonDecoders();
    for ([[maybe_unused]] auto _ : state) {
        // The callbacks hold the latch by reference, so the wait must come before the end of the
        // pass destroys it.
        std::latch done(kBatch);
        // Only a queued frame counts; any other answer is tried again at once, so this spins while
        // the engine is full. It relies on a frame that was not queued never calling back, or the
        // latch would be counted down too often.
        for (int queued = 0; queued < kBatch;)
            queued +=
                Zentrova::DecodeImageMemoryAsync(config, frame.pixels, frame.width, frame.height, frame.colorFormat,
                                                 [&done](auto) { done.count_down(); }) == Zentrova::kQueued;
        done.wait();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Runs during static initialisation, before main, and must stay below `kSymbols` so that the list
// is already built.
[[maybe_unused]] const bool kRegistered = [] {
    for (const Symbol& symbol : kSymbols)
        benchmark::RegisterBenchmark(("Frames/" + std::string(TypeName(symbol.decoder))).c_str(), ReadFrames, symbol)
            ->ArgName("speed")
            ->Arg(1)
            ->Arg(2)
            ->Iterations(std::size(kConditions) * kPosesPerCondition)
            ->Unit(benchmark::kMillisecond);
    return true;
}();
BENCHMARK(OnlyPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(TwelveSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameSize)->Arg(720)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
// Timed by the wall clock, as the benchmark's own thread mostly waits and its processor time would
// miss the decoding.
BENCHMARK(Asynchronous)->ArgName("tasks")->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace NSZentrova
