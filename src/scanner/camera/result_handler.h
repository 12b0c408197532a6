#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/work_queue.h"
#include "scanner/camera/ocr_balance.h"
#include "scanner/images/frame_geometry.h"

namespace NSZentrova::scanner {

/// What came of one frame. A frame without results has no images.
struct FrameReport {
    bool decoded = true;  ///< false for the empty report of a frame that could not be decoded at all
    Results results;
    FrameGeometry geometry;
    std::optional<Bitmap> originalImage;       ///< the whole frame, upright; only when the settings need it
    std::optional<Bitmap> scaledImage;         ///< the part of that which the view shows
    std::optional<Bitmap> imageWithLocations;  ///< scaledImage as the application asked for it; not in AR mode
};

/// Takes camera frames to the engine and prepares the images of their results, all off the main thread.
class ZentrovaResultHandler {
public:
    /// Called on the main thread, never after the handler is gone, for each frame that was decoded, had nothing to be
    /// decoded for or could not be used. A frame that the busy engine refuses is dropped.
    using ReportSink = std::function<void(FrameReport)>;

    explicit ZentrovaResultHandler(ReportSink onReport) : onReport_(lifetime_.Guard(std::move(onReport))) {}

    /// Returns at once. A view without a size counts as showing the whole frame.
    void processFrame(const SampleBuffer& sampleBuffer, std::shared_ptr<ZentrovaConfig> settings, Size viewSize);
    void resetOCRBalance();

private:
    struct Frame {
        PixelBuffer pixels;
        std::shared_ptr<ZentrovaConfig> settings;
        FrameGeometry geometry;
        MainLoop::Time startTime{};
        OcrBalance::Turn turn{};
    };

    void Submit(Frame frame, Config config);
    void handleDecodedFrame(const Frame& frame, Results results);
    void notifyDelegate(FrameReport report) const;

    Lifetime lifetime_;
    const ReportSink onReport_;
    OcrBalance ocrBalance_;                              // the decode queue's alone
    WorkQueue decodeQueue_{"zentrova.decode.queue", 1};  // last, so that its tasks end before anything else does
};

}  // namespace NSZentrova::scanner
