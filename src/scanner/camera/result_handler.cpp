#include "scanner/camera/result_handler.h"

#include <utility>

#include "scanner/images/result_images.h"

namespace NSZentrova::scanner {
namespace {

using ZentrovaCore::PixelFormat;

// Lines keep about the same weight relative to the picture at every resolution.
double LineScale(int frameWidth) {
    switch (frameWidth) {
        case 1280: return 1.35;
        case 1920: return 2;
        case 3840: return 4;
        default: return frameWidth / 1920.0;
    }
}

void makeResultImages(FrameReport& report, const PixelBuffer& pixels, const ZentrovaConfig& settings) {
    const Bitmap upright = UprightFrame(pixels, report.geometry.orientation);
    if (settings.imageResultEnabled() || settings.barcodeThumbnailOnResult()) report.originalImage = upright;
    report.scaledImage = report.geometry.ViewCrop(upright);

    const bool arDrawsItsOwn =
        settings.arConfig()->arMode() != ZentrovaARMode::off && !settings.closeSessionOnResultEnabled();
    if (!report.scaledImage || !settings.imageResultEnabled() || arDrawsItsOwn) return;
    report.imageWithLocations =
        settings.locationInImageResultEnabled()
            ? WithOutlines(*report.scaledImage, report.results, report.geometry, settings.locationLineColor(),
                           LineScale(pixels.width) * settings.locationLineWidth())
            : report.scaledImage;
}

}  // namespace

void ZentrovaResultHandler::processFrame(const SampleBuffer& sampleBuffer, std::shared_ptr<ZentrovaConfig> settings,
                                         Size viewSize) {
    const auto& pixels = sampleBuffer.imageBuffer;
    const auto config = settings->decoderConfig();
    if (!config || !pixels ||
        (pixels->format != PixelFormat::kBgra && pixels->format != PixelFormat::kBiPlanarVideoRange)) {
        notifyDelegate({.decoded = false});
        return;
    }

    FrameGeometry geometry{pixels->size(), viewSize, Application::interfaceOrientation()};
    if (viewSize.isEmpty()) geometry.containerSize = geometry.UprightSize();
    decodeQueue_.Post(
        [this, frame = Frame{*pixels, std::move(settings), geometry}, copy = *config] { Submit(frame, copy); });
}

void ZentrovaResultHandler::resetOCRBalance() {
    decodeQueue_.Post([this] { ocrBalance_ = {}; });
}

void ZentrovaResultHandler::Submit(Frame frame, Config config) {
    frame.startTime = MainLoop::now();  // the frame's time is its own, not that of the frames before it
    const std::size_t decoderCount = config.getEnabledDecoders().size();
    if (decoderCount == 0) {
        notifyDelegate({});
        return;
    }
    frame.turn.ocrOn = config.ocrText().enabled();
    if (frame.turn.ocrOn && decoderCount > 1 && !frame.settings->closeSessionOnResultEnabled()) {
        frame.turn = ocrBalance_.NextTurn(Config::getGlobalOption(Config::kMaximumThreads));
        config.ocrText().setEnabled(frame.turn.ocrOn);
    }

    // The frame, which holds the view's settings, is let go before its decode counts as done, so that nothing of it
    // is left once the main loop is idle. The captures of a lambda go in no set order; the members of a struct do.
    struct Decoding {
        MainLoop::ExpectedWork expected = MainLoop::expectWork();
        Frame frame;
    };
    const auto onDecoded = [this, decoding = Decoding{.frame = frame}, post = decodeQueue_.Poster()](
                               Results results, const SampleBuffer& /*sampleBuffer*/) {
        post([this, frame = decoding.frame, results = std::move(results)]() mutable {
            handleDecodedFrame(frame, std::move(results));
        });
    };
    if (iZentrova::decodeSampleBufferAsync(config, {frame.pixels}, onDecoded) < 0) ocrBalance_.Finish(frame.turn, {});
}

void ZentrovaResultHandler::handleDecodedFrame(const Frame& frame, Results results) {
    ocrBalance_.Finish(frame.turn, MainLoop::now() - frame.startTime);
    FrameReport report{.results = std::move(results), .geometry = frame.geometry};
    if (!report.results.empty()) makeResultImages(report, frame.pixels, *frame.settings);
    notifyDelegate(std::move(report));
}

void ZentrovaResultHandler::notifyDelegate(FrameReport report) const {
    MainLoop::post([onReport = onReport_, report = std::move(report)]() mutable { onReport(std::move(report)); });
}

}  // namespace NSZentrova::scanner
