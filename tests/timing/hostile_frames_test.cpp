// Frames that hold no symbol but look like parts of many: each must read nothing, and in bounded time; and DotCode
// symbols and a document, whose reading a short deadline must end as soon. The cases run while no other test does: work
// that shares a core slows this one down, on the processor too.
#include <allheaders.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "documents/mrz/pix.h"
#include "foundation/text.h"
#include "model/options.h"
#include "support/render.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using std::chrono::milliseconds;
using testing::IsEmpty;

#if defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 25;  // every memory access is watched, in code built with little optimisation
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 8;  // instrumented code, built with little optimisation
#else
constexpr int kSlowdown = 1;
#endif

// Every frame is decoded within this much work, at every speed.
constexpr milliseconds kFrameBound{2000 * kSlowdown};
// The deadline is looked at within the stages of an attempt as well as between attempts, so little work follows it:
// the most seen is under a tenth of a millisecond more than 8.
constexpr milliseconds kTimeout{50};
constexpr milliseconds kAttemptMargin{25 * kSlowdown};

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr uint8_t kInk = 30;
constexpr uint8_t kPaper = 220;

ZVImage Draw(const std::function<bool(int x, int y)>& dark, int width = kWidth, int height = kHeight) {
    ZVImage frame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame.At(x, y) = dark(x, y) ? kInk : kPaper;
    return frame;
}

ZVImage Stripes(float pitch, float degrees, int width = kWidth, int height = kHeight) {
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    const ZVPoint across{std::cos(radians), std::sin(radians)};
    return Draw(
        [=](int x, int y) { return static_cast<int>(std::floor((x * across.x + y * across.y) / pitch)) % 2 != 0; },
        width, height);
}

ZVImage Checkerboard(int cell) {
    return Draw([cell](int x, int y) { return (x / cell + y / cell) % 2 != 0; });
}

ZVImage UniformNoise() {
    std::mt19937 random(7);
    ZVImage frame(kWidth, kHeight);
    for (uint8_t& pixel : frame.Bytes()) pixel = static_cast<uint8_t>(random() >> 24);
    return frame;
}

// A tenth of the pixels of a mid-grey frame are black or white.
ZVImage SaltAndPepper() {
    std::mt19937 random(11);
    ZVImage frame = ZVImage::Filled(kWidth, kHeight, 128);
    for (uint8_t& pixel : frame.Bytes())
        if (const uint32_t draw = random(); draw % 10 == 0) pixel = draw >> 31 ? 255 : 0;
    return frame;
}

// Copies of one square pattern side by side, `spacing` pixels apart; `dark` is given the offset from a copy's centre.
ZVImage Tiled(int spacing, const std::function<bool(int dx, int dy)>& dark) {
    return Draw([&](int x, int y) { return dark(x % spacing - spacing / 2, y % spacing - spacing / 2); });
}

// QR finder patterns, 1:1:3:1:1 across, of 4-pixel modules, with a module of paper between them.
ZVImage QrFinders() {
    constexpr int kModule = 4;
    return Tiled(8 * kModule, [](int dx, int dy) {
        const int ring = std::max(std::abs(dx), std::abs(dy)) * 2 / kModule;  // in half modules from the centre
        return ring < 3 || (ring >= 5 && ring < 7);
    });
}

// Square rings of one module each around a dark centre, as at the heart of an Aztec symbol.
ZVImage AztecBullseyes() {
    constexpr int kModule = 3;
    return Tiled(15 * kModule, [](int dx, int dy) {
        const int ring = (std::max(std::abs(dx), std::abs(dy)) * 2 + kModule) / (2 * kModule);
        return ring <= 6 && ring % 2 == 0;
    });
}

// Three dark circles around a light centre, as in the middle of a MaxiCode symbol.
ZVImage MaxiCodeBullseyes() {
    constexpr float kBand = 4;
    return Tiled(60, [](int dx, int dy) {
        const int band = static_cast<int>(std::hypot(dx, dy) / kBand);
        return band <= 5 && band % 2 == 1;
    });
}

Config AllBarcodeDecoders() {
    Config config = ConfigFor({});
    config.SetEnabledDecoders(AllDecoderTypes());
    config.Disable(kIDDocument);
    config.Disable(kOCRText);
    config.upcEanDeblur = true;
    config.enableMisshaped1D = true;
    config.enableComposite = true;
    config[kDatamatrix].dpmMode = config[kQR].dpmMode = true;
    return config;
}

// The decoders that are safe on frames of unknown content.
Config CommonDecoders() {
    return ConfigFor({kAztec, kAztecCompact, kQR, kQRMicro, kCode128, kCode93, kCode39, kCodabar, kInterleaved25, kUpcA,
                      kUpcE, kEan13, kEan8, kPDF417, kDatamatrix, kDatabar14, kDatabarLimited, kDatabarExpanded});
}

// Time on the processor, which waiting for a turn on a busy machine does not lengthen as it does the time on the clock.
std::chrono::nanoseconds ProcessorTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The least processor time of a few decodes. The first decode to reach a stage pays for the pages of its new buffers,
// some 20 ms on a 4K frame; on a busy machine that may be any decode, for one that waits for its turn reaches fewer
// stages before the deadline. Work that goes on past the deadline shows in every decode.
template <class Decode>
std::chrono::nanoseconds LeastProcessorTime(Decode decode) {
    constexpr int kDecodes = 3;
    auto least = std::chrono::nanoseconds::max();
    for (int i = 0; i < kDecodes; ++i) {
        const std::chrono::nanoseconds start = ProcessorTime();
        decode();
        least = std::min(least, ProcessorTime() - start);
    }
    return least;
}

// Each frame, with each set of decoders at each speed, reads nothing within the bound of work, and a deadline ends the
// decode soon after it passes.
void ExpectNothingInTime(const ZVImage& frame) {
    for (const auto& [name, decoders] : {std::pair{"all", AllBarcodeDecoders()}, {"common", CommonDecoders()}}) {
        Config config = decoders;
        for (const int speed : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(name) + " decoders at speed " + std::to_string(speed));
            config.decodingSpeed = speed;
            const std::chrono::nanoseconds before = ProcessorTime();
            EXPECT_THAT(Scan(frame, config), IsEmpty());
            EXPECT_LT(ProcessorTime() - before, kFrameBound);

            // The work done once the deadline has passed is what the margin bounds. It is measured on the processor
            // too: on a busy machine the clock runs on while the decode waits its turn, and the deadline comes sooner
            // in work done, never later.
            const ScopedOption timeout(options::decodingTimeoutMs, static_cast<int>(kTimeout.count()));
            const std::chrono::nanoseconds start = ProcessorTime();
            Scan(frame, config);
            EXPECT_LT(ProcessorTime() - start, kTimeout + kAttemptMargin);
        }
    }
}

TEST(HostileFrames, Stripes) {
    for (const auto& [pitch, degrees] : {std::pair{2.f, 0.f}, {3.f, 90.f}, {5.f, 30.f}, {8.f, 45.f}, {17.f, 100.f}}) {
        SCOPED_TRACE(std::to_string(pitch) + " pixels at " + std::to_string(degrees) + " degrees");
        ExpectNothingInTime(Stripes(pitch, degrees));
    }
}

TEST(HostileFrames, Checkerboards) {
    for (const int cell : {1, 3, 6, 14}) {
        SCOPED_TRACE(std::to_string(cell) + "-pixel cells");
        ExpectNothingInTime(Checkerboard(cell));
    }
}

// Before its first attempt, a frame of a 4K camera costs seven times what a 720p one does, most of it in the search
// for regions on the finest level, where stripes make bars everywhere. A short deadline ends that search too, and the
// frame soon after, at every speed. Its first decodes are not timed: they pay for the pages of new buffers, and the
// first, which pays most, reaches fewer stages before the deadline than the next, whose buffers are then new again.
// Of the later ones the least counts, for a busy machine may have held the warm-ups back.
TEST(HostileFrames, ShortDeadlineOnA4kFrame) {
    constexpr milliseconds kShortTimeout{10};
    constexpr milliseconds kStageMargin{15 * kSlowdown};
    const ZVImage frame = Stripes(5, 30, 4096, 2304);
    const ScopedOption timeout(options::decodingTimeoutMs, static_cast<int>(kShortTimeout.count()));
    Config config = CommonDecoders();
    for (const int speed : {0, 1, 2, 3}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        config.decodingSpeed = speed;
        for (int warmUp = 0; warmUp < 2; ++warmUp) Scan(frame, config);
        EXPECT_LT(LeastProcessorTime([&] { EXPECT_THAT(Scan(frame, config), IsEmpty()); }),
                  kShortTimeout + kStageMargin);
    }
}

// Small DotCode symbols all over a dim, noisy frame, whose dots make a seed of every block.
ZVImage DotCodeSymbols() {
    constexpr int kColumns = 6;
    constexpr int kRows = 3;
    Scene scene(kWidth, kHeight);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const ZVPoint centre{(i % kColumns + 0.5f) * kWidth / kColumns, (i / kColumns + 0.5f) * kHeight / kRows};
        scene.Place(BARCODE_DOTCODE, "DOTS " + std::to_string(i) + " OF A DIM FRAME",
                    {.pitch = 3.f, .degrees = 20.f * i, .centre = centre});
    }
    return scene.Photograph({.blur = 0.8f, .noise = 6, .ink = 100, .paper = 170});
}

// The search for dots, and every grid search, looks at a short deadline as it goes: it ends the frame within a little
// work at every speed, and what was read by then is whole. A search that looks only after each read runs on for up to
// 9 ms here.
TEST(HostileFrames, ShortDeadlineOnDotCodeSymbols) {
    constexpr milliseconds kShortTimeout{10};
    constexpr milliseconds kStageMargin{4 * kSlowdown};
    const ZVImage frame = DotCodeSymbols();
    const ScopedOption timeout(options::decodingTimeoutMs, static_cast<int>(kShortTimeout.count()));
    Config config = ConfigFor({kDotcode});
    for (const int speed : {0, 1, 2, 3}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        config.decodingSpeed = speed;
        Scan(frame, config);
        EXPECT_LT(LeastProcessorTime([&] {
                      for (const BaseResult& result : Scan(frame, config))
                          EXPECT_THAT(AsText(result.binaryData), testing::MatchesRegex("DOTS [0-9]+ OF A DIM FRAME"));
                  }),
                  kShortTimeout + kStageMargin);
    }
}

// The passport of the document tests, lying level in the middle of a frame on a dark table.
ZVImage PassportFrame() {
    constexpr uint8_t kTable = 60;
    const PixPtr pix(pixRead(DOCUMENT_PICTURES "/passport.jpg"));
    if (!pix) throw std::runtime_error("cannot read passport.jpg");
    const ZVImage page = ZVImageFromPIX(pix.get());
    ZVImage frame = ZVImage::Filled(kWidth, kHeight, kTable);
    const ZVPointInt corner{(kWidth - page.width) / 2, (kHeight - page.height) / 2};
    for (int y = 0; y < page.height; ++y) std::copy_n(page.Row(y), page.width, &frame.At(corner.x, corner.y + y));
    return frame;
}

// A document costs a frame far more work than any barcode: the detector's network, then strip after strip of its zone
// read, and each reading confirmed by another. A short deadline ends that too, and the zone comes whole or not at all.
// Past the deadline run at most one pass of the network, which cannot be cut short and is spread over every core, and
// one reading of a strip's lines side by side: Tesseract looks at the deadline only between words, and a line of a
// zone is one word. The decode without a deadline, which shows that the zone is read, is not timed: the first one
// makes the OCR engines and waits for the models.
TEST(HostileFrames, ShortDeadlineOnADocument) {
    constexpr milliseconds kShortTimeout{10};
    constexpr milliseconds kUncutMargin{80 * kSlowdown};
    constexpr std::string_view kZone =
        "P<JPNVYJXIVJTCGB<<PRAEPCZFYI<<<<<<<<<<<<<<<<\n8171361<<5JPN1701083F5212017<<<<<<<<<<<<<<02\n";
    const ZVImage frame = PassportFrame();
    Config config = ConfigFor({kIDDocument});
    for (const int speed : {0, 1, 2, 3}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        config.decodingSpeed = speed;
        const auto untimed = Scan(frame, config);
        ASSERT_EQ(untimed.size(), 1u);
        EXPECT_EQ(AsText(untimed[0].binaryData), kZone);

        const ScopedOption timeout(options::decodingTimeoutMs, static_cast<int>(kShortTimeout.count()));
        const std::chrono::nanoseconds start = ProcessorTime();
        const auto results = Scan(frame, config);
        EXPECT_LT(ProcessorTime() - start, kShortTimeout + kUncutMargin);
        for (const BaseResult& result : results) EXPECT_EQ(AsText(result.binaryData), kZone);
    }
}

TEST(HostileFrames, UniformNoise) { ExpectNothingInTime(UniformNoise()); }
TEST(HostileFrames, SaltAndPepper) { ExpectNothingInTime(SaltAndPepper()); }
TEST(HostileFrames, TiledQrFinders) { ExpectNothingInTime(QrFinders()); }
TEST(HostileFrames, TiledAztecBullseyes) { ExpectNothingInTime(AztecBullseyes()); }
TEST(HostileFrames, TiledMaxiCodeBullseyes) { ExpectNothingInTime(MaxiCodeBullseyes()); }

}  // namespace
}  // namespace NSZentrova
