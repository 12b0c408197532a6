// A scanner view with the real engine behind it, a camera that the test feeds, and a clock that the test moves.
#pragma once

#include <gmock/gmock.h>

#include <cstdlib>

#include "scanner/ar/ar_manager.h"
#include "scanner/beep_player.h"
#include "support/bitmaps.h"
#include "zentrova_sdk/zentrova_sdk.h"

namespace NSZentrova::scanner {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

struct Symbol {
    std::string text;
    Point center;
};

inline constexpr Size kFrameSize{640, 360};
inline const Symbol kLeft{"L1", {160, 100}};
inline const Symbol kRight{"R2", {480, 260}};

/// A frame of Code 128 symbols, each about 170 x 60 pixels for two characters.
inline Bitmap FrameWith(const std::vector<Symbol>& symbols) {
    Scene scene(kFrameSize.width, kFrameSize.height);
    for (const auto& [text, center] : symbols)
        scene.Place(
            BARCODE_CODE128, text,
            {.height = 20, .pitch = 3, .centre = ZVPoint{static_cast<float>(center.x), static_cast<float>(center.y)}});
    return ToBitmap(scene.Photograph());
}

/// Reads a thumbnail, after giving it the quiet zone that its margin is too narrow for.
inline std::vector<std::string> ReadCode128(const Bitmap& thumbnail) {
    Canvas canvas(Size{thumbnail.width() + 160.0, thumbnail.height() + 160.0});
    canvas.Draw(Picture{thumbnail, {80, 80, thumbnail.size().width, thumbnail.size().height}});
    const Bitmap image = std::move(canvas).Finish().value();
    const auto config = Config::createConfig().config();
    config->code128().setEnabled(true);
    config->setDecodingSpeed(2);
    return TextsOf(iZentrova::decodeImageInMemory(*config, iZentrova::CGImageToPixels(image).data(), image.width(),
                                                  image.height()));
}

/// What the action prints on standard output.
template <class Action>
std::string OutputOf(Action action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

/// The bounds of the pixels in which a colour stands out from the grey of the test frames; empty without any.
enum Channel { kGreen = 1, kRed = 2 };
inline Rect BoundsOf(Channel channel, const Bitmap& bgra) {
    Point low{1e9, 1e9};
    Point high{-1, -1};
    for (int y = 0; y < bgra.height(); ++y) {
        for (int x = 0; x < bgra.width(); ++x) {
            const std::uint8_t* pixel = bgra.pixelAt(x, y);
            if (pixel[channel] < pixel[channel == kRed ? kGreen : kRed] + 50) continue;
            low = {std::min<double>(low.x, x), std::min<double>(low.y, y)};
            high = {std::max(high.x, x + 1.0), std::max(high.y, y + 1.0)};
        }
    }
    return high.x < 0 ? Rect{} : Rect::between(low, high);
}

MATCHER_P(IsCenteredNear, point, "") {
    *result_listener << "centred at " << arg.center().x << ", " << arg.center().y;
    return !arg.size().isEmpty() && (arg.center() - point).length() < 8;
}

class Recorder : public ZentrovaResultDelegate {
public:
    void scanningFinished(const Results& results, const std::optional<Thumbnails>& thumbnails,
                          const std::optional<Bitmap>& image) override {
        calls.push_back({results, thumbnails, image});
        texts.push_back(TextsOf(results));
        if (onCall) onCall();
    }

    std::vector<Emission> calls;
    std::vector<std::vector<std::string>> texts;  ///< of each call
    std::function<void()> onCall;
};

class ScannerTest : public testing::Test {
protected:
    ScannerTest() {
        setenv("SDL_AUDIODRIVER", "none", 1);
        MainLoop::setManualClock(true);
        Cameras::setAvailable({camera});
        settings->decoderConfig()->code128().setEnabled(true);
        settings->decoderConfig()->setMaximumResultsCount(10);
        view->setConfig(settings);
    }

    ~ScannerTest() override {
        view.reset();
        MainLoop::runUntilIdle();
        MainLoop::setManualClock(false);
        Cameras::setAccessPrompt({});
        Application::setInterfaceOrientation(InterfaceOrientation::kUnknown);
        Application::setVibrator({});
        Application::setPhotoPicker({});
        Config::setGlobalOption(Config::kMaximumThreads, 2);
        for (const char* option : {"single_line_scan", "tight_1d_location"})
            Config::createConfig().config()->setcustomOption(option, 0);
    }

    /// Delivers frames, each after the last has been dealt with, and lets no time pass.
    void Show(const Bitmap& frame, int count = 1) {
        for (int i = 0; i < count; ++i) {
            MainLoop::runUntilIdle();
            camera->deliverFrame(frame);
            MainLoop::runUntilIdle();
        }
    }
    void Show(const std::vector<Symbol>& symbols) { Show(FrameWith(symbols)); }

    /// Starts scanning and gets the warm-up over with.
    void Start() {
        ASSERT_FALSE(view->startScanning(recorder));
        Show(FrameWith({}), 5);
    }

    unsigned Beeps() const { return BeepPlayer::shared().TimesPlayed() - beepsBefore_; }

    std::shared_ptr<CaptureDevice> camera = std::make_shared<CaptureDevice>();
    std::shared_ptr<ZentrovaConfig> settings = ZentrovaConfig::initWithDefaultDecoderConfig();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<ZentrovaView> view = std::make_unique<ZentrovaView>(kFrameSize);

private:
    unsigned beepsBefore_ = BeepPlayer::shared().TimesPlayed();
};

}  // namespace NSZentrova::scanner
