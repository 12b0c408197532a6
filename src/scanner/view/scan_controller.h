#pragma once

#include <memory>
#include <optional>

#include "platform/ui/tap_recognizer.h"
#include "scanner/ar/ar_manager.h"
#include "scanner/camera/camera_manager.h"
#include "scanner/camera/result_handler.h"
#include "scanner/overlays/no_decoders_overlay.h"
#include "scanner/overlays/roi_view.h"
#include "scanner/view/camera_controls.h"
#include "scanner/view/duplicate_filter.h"
#include "scanner/view/scanner_stats.h"

namespace NSZentrova::scanner {

/// What stands behind a ZentrovaView. Main thread only.
///
///     state       camera     decoding   frozen picture
///     idle        off        no         none
///     previewing  on         no         none
///     scanning    on         yes        none, soon after a freeze
///     paused      as before  no         none
///     frozen      off        no         shown
///
/// The states are in scan_controller.cpp, the road from a frame to the application in result_delivery.cpp, and drawing
/// and gestures in presentation.cpp. The application may drop the view from within any of its delegates, so whatever
/// can reach one holds on to the controller meanwhile.
class ScanController final : public std::enable_shared_from_this<ScanController>,
                             public ZentrovaConfigChangeDelegate,
                             public ZentrovaARSessionControl {
public:
    explicit ScanController(Size size);

    [[nodiscard]] std::shared_ptr<ZentrovaConfig> Settings() const { return settings_; }
    void SetSettings(std::shared_ptr<ZentrovaConfig> settings);
    void SetFramesDelegate(std::weak_ptr<ZentrovaPreviewFramesDelegate> delegate) {
        framesDelegate_ = std::move(delegate);
    }
    void SetPerformanceDelegate(const std::weak_ptr<ZentrovaPerformanceDelegate>& delegate);

    ZentrovaCameraManager& Camera() { return camera_; }
    CameraControls& Controls() { return controls_; }

    std::optional<Error> startScanning(std::weak_ptr<ZentrovaResultDelegate> delegate);
    void stopScanning();
    void pauseScanning();
    void freezeScanning();
    void unfreezeScanning() override;
    void selectVisibleBarcodes();
    void captureImage();

    [[nodiscard]] Size ViewSize() const { return size_; }
    void SetViewSize(Size size);
    [[nodiscard]] Bitmap Render() const;
    void Tap(Point point);
    void Pinch(View::PinchPhase phase, double scale);

    void didChangeUISetting() override { applyRegionOfInterest(); }
    void didChangeCameraResolutionWithResolution(ZentrovaResolution resolution) override;
    void didChangeARSetting() override;

    void ar_emitResultsWithReturnResults(const Emission& emission) override { Emit(emission); }
    void ar_stopWithoutEmit() override { stopWithoutEmit(); }

private:
    [[nodiscard]] bool ArIsOn() const;
    void StartAR();
    void beginScanning(int warmupFrames);
    void SetDecoderActive(bool active);
    void stopWithoutEmit();
    void RemoveFrozenImage();
    void applyRegionOfInterest();
    void OnApplicationEvent(Application::Event event);

    void cameraFrameReceivedWithSampleBuffer(const SampleBuffer& sampleBuffer);
    void handleFrameResults(FrameReport frame);
    void deliverResults(FrameReport frame);
    void Emit(const Emission& emission) const;

    [[nodiscard]] bool ShowsButtons() const { return camera_.cameraActive() || frozenImage_; }
    [[nodiscard]] bool MayBeginDoubleTap(Point point) const;
    void barcodeSingleTapGesture(Point point);
    void doubleTapGesture();

    Size size_;
    std::shared_ptr<ZentrovaConfig> settings_;
    std::weak_ptr<ZentrovaResultDelegate> resultDelegate_;
    std::weak_ptr<ZentrovaPreviewFramesDelegate> framesDelegate_;

    bool decoderActive_ = false;
    int remainingWarmupFrames_ = 0;
    std::optional<PixelBuffer> lastImageBuffer_;
    std::optional<Bitmap> frozenImage_;
    bool isUnfreezing_ = false;
    DuplicateFilter duplicates_;
    std::optional<BarcodeScannerStats> stats_;

    ZentrovaLocationsView locationsView_;
    ZentrovaRoiView roiView_;
    NoActiveDecodersOverlay noActiveDecodersOverlay_;
    std::optional<ZentrovaARManager> arManager_;  // from when AR mode is first used

    ZentrovaCameraManager camera_;
    CameraControls controls_;
    TapRecognizer taps_;
    ZentrovaResultHandler resultHandler_;
    Lifetime pendingUnfreeze_;
    Application::Observation observation_;
};

}  // namespace NSZentrova::scanner
