// Frames without end through the asynchronous entry, as a camera gives them, on four tasks: each is answered once, with
// its own results, and memory stays level. ZENTROVA_SOAK_FRAMES sets how many frames; the default is short enough for
// every run of the tests, and `make soak` runs a hundred thousand.
#include <gmock/gmock.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "support/bitmaps.h"
#include "zentrova/zentrova.h"

namespace ZentrovaCore {
namespace {

using NSZentrova::Render;
using NSZentrova::TextsOf;
using NSZentrova::ToBitmap;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultFrames = 400;
constexpr bool kMeasuresMemory = false;  // the sanitizers hold on to freed memory
#else
constexpr int kDefaultFrames = 3000;
constexpr bool kMeasuresMemory = true;
#endif
constexpr int kTasks = 4;
constexpr int kWarmFrames = 1000;
// Bytes of resident memory from then to the end. The engine's pools still grow by about 3 MB, in two steps, over the
// next hundred and fifty thousand frames, and then stay as they are.
constexpr long kMostGrowth = 8L << 20;

int FramesToRun() {
    const char* frames = std::getenv("ZENTROVA_SOAK_FRAMES");
    return frames != nullptr ? std::max(std::atoi(frames), kWarmFrames + 1) : kDefaultFrames;
}

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct Frame {
    Bitmap picture;
    std::vector<std::string> texts;
};

class Soak : public testing::Test {
protected:
    Soak() {
        Config::setGlobalOption(Config::kMaximumThreads, kTasks);
        config->setMaximumResultsCount(4);
        config->qr().setEnabled(true);
        config->code128().setEnabled(true);
    }
    ~Soak() override { Config::setGlobalOption(Config::kMaximumThreads, 2); }

    // Queues frame `index`, waiting while every task is busy.
    void Submit(int index) {
        const Frame& frame = frames[index % frames.size()];
        const auto onResults = [this, index, &frame](const Results& results, const auto& /*image*/) {
            if (answers[index].fetch_add(1) != 0 || TextsOf(results) != frame.texts) wrong.fetch_add(1);
            answered.fetch_add(1);
        };
        const auto& pixels = frame.picture.pixels();
        while (iZentrova::decodeImageInMemoryAsync(*config, pixels.data(), frame.picture.width(),
                                                   frame.picture.height(), onResults) != 0) {
        }
    }

    void AwaitAnswers(int total) const {
        while (answered.load() < total) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const std::shared_ptr<Config> config = Config::createConfig().config();
    const std::array<Frame, 3> frames{{
        {ToBitmap(Render(BARCODE_QRCODE, "Soak", {.frameWidth = 320, .frameHeight = 240})), {"Soak"}},
        {ToBitmap(Render(BARCODE_CODE128, "S-01", {.pitch = 2, .frameWidth = 320, .frameHeight = 240})), {"S-01"}},
        {ToBitmap(NSZentrova::Scene(320, 240).Photograph()), {}},
    }};
    const int count = FramesToRun();
    const std::unique_ptr<std::atomic<int>[]> answers = std::make_unique<std::atomic<int>[]>(count);
    std::atomic<int> answered = 0;
    std::atomic<int> wrong = 0;
};

TEST_F(Soak, EveryFrameIsAnsweredOnceWithItsOwnResultsAndMemoryStaysLevel) {
    long warm = 0;
    for (int index = 0; index < count; ++index) {
        Submit(index);
        if (index + 1 != kWarmFrames) continue;
        AwaitAnswers(kWarmFrames);
        warm = ResidentBytes();
    }
    AwaitAnswers(count);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a second answer would come about now
    const long end = ResidentBytes();
    std::cout << "resident memory after " << kWarmFrames << " frames: " << warm / 1024 << " KiB; after " << count
              << ": " << end / 1024 << " KiB\n";

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(answered.load(), count);
    if (kMeasuresMemory) {
        EXPECT_LT(end - warm, kMostGrowth);
    }
}

}  // namespace
}  // namespace ZentrovaCore
