#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/camera/capture_session.h"
#include "scanner/names.h"

namespace NSZentrova::scanner {

/// The camera of one scanner view. What is set while the camera is off takes effect at the next start. Problems are
/// only printed. Zoom 1 is the field of view of the wide-angle lens, whatever other lenses the device has. Main thread
/// only.
class ZentrovaCameraManager {
public:
    ZentrovaCameraManager(CaptureDevice::FrameSink onFrame, std::function<void()> onStarted);
    ~ZentrovaCameraManager() { stopCamera(); }

    /// The camera counts as active from when access is decided, even if it was refused or there is no device.
    void startCamera();
    void stopCamera();
    [[nodiscard]] bool cameraActive() const { return state_ > State::kAwaitingAccess; }

    /// Falls back to the next smaller resolution that the device offers.
    void applyCameraResolution(ZentrovaResolution wanted);
    void SetPosition(ZentrovaCameraPosition position);

    /// That of the last frame, or what the resolution promises before there is one. None until the first start.
    [[nodiscard]] std::optional<Size> FrameSize() const { return frameSize_; }

    /// Calls back once maxZoom() and isFlashAvailable() are known, which may take asking the user for access.
    void InspectDevice(std::function<void()> callback);
    [[nodiscard]] double maxZoom() const { return maxZoom_; }
    [[nodiscard]] bool isFlashAvailable() const { return isFlashAvailable_; }

    /// While the camera is off, these are the zoom to start with, which is not yet clamped.
    void setZoom(double zoom);
    [[nodiscard]] double Zoom() const { return cameraActive() ? currentZoom_ : initialZoom_; }

    /// Makes the next start go on with the present zoom, or begin without zoom and torch.
    void KeepZoomForNextStart() { initialZoom_ = currentZoom_; }
    void ResetForNextStart();

    void SetFlash(bool enabled);
    [[nodiscard]] bool isFlashEnabled() const { return isFlashEnabled_; }

    /// Swings the exposure up and down each second, which helps with glare and shadow; 0 (off) to 10.
    void setDynamicExposure(int intensity);
    void setCentricFocusAndExposure(bool enabled);
    void setVideoStabilization(bool enabled);

private:
    enum class State { kOff, kAwaitingAccess, kStarting, kRunning, kFailed };

    void Activate(bool accessGranted);
    bool configureSession(bool accessGranted);
    void startSession();
    void OnSessionStarted(bool running);
    void OnFrame(const SampleBuffer& frame);
    void OnApplicationEvent(Application::Event event);
    void applyTorchState();
    void startDynamicExposureCycle(int intensity);

    /// Applies `change` to the device's controls, or prints `failure` with the reason.
    bool Control(std::string_view failure, const std::function<void(CaptureDevice::Controls&)>& change);

    CaptureDevice::FrameSink onFrame_;
    std::function<void()> onStarted_;

    State state_ = State::kOff;
    ZentrovaResolution resolution_ = ZentrovaResolution::HD;
    ZentrovaCameraPosition position_ = ZentrovaCameraPosition::back;
    std::shared_ptr<CaptureDevice> device_;
    std::optional<Size> frameSize_;
    bool hasProducedFrame_ = false;

    double zoomCorrectionFactor_ = 1;  // the device's zoom at our zoom 1
    double maxZoom_ = 1;
    double currentZoom_ = 1;
    bool isFlashAvailable_ = false;
    bool isFlashEnabled_ = false;

    double initialZoom_ = 1;
    int initialDynamicExposureIntensity_ = 0;
    bool initialCentricFocusAndExposure_ = false;
    bool initialVideoStabilizationEnabled_ = false;
    int exposureIntensityOnceRunning_ = 0;

    RepeatingTimer dynamicExposureTimer_;
    Lifetime pendingStart_;
    Lifetime lifetime_;
    Application::Observation observation_;
    CaptureSession session_;
};

}  // namespace NSZentrova::scanner
