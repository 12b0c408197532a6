#include "scanner/camera/camera_manager.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <utility>

#include "platform/camera/preset.h"

namespace NSZentrova::scanner {
namespace {

using Controls = CaptureDevice::Controls;
using Capabilities = CaptureDevice::Capabilities;

constexpr int kStrongestExposureSwing = 10;
constexpr double kExposureValuesPerIntensity = 0.5;
constexpr std::array kExposureSteps{0, -1, 0, 1};
constexpr double kZoomThatNeedsStabilization = 3;

void Report(const std::string& message) { std::cout << "ZentrovaCameraManager: " + message + '\n'; }

std::shared_ptr<CaptureDevice> selectDevice(ZentrovaCameraPosition position) {
    std::shared_ptr<CaptureDevice> best;
    for (const auto& device : Cameras::available()) {
        const Capabilities& candidate = device->capabilities();
        if (candidate.position == position && (!best || candidate.type < best->capabilities().type)) best = device;
    }
    return best;
}

// A device whose widest lens is an ultra-wide reaches the wide-angle view at its first switch-over.
double ZoomCorrectionFactor(const Capabilities& device) {
    const bool hasUltraWide = device.type <= CaptureDevice::Type::kDualWide && !device.switchOverZoomFactors.empty();
    return hasUltraWide ? device.switchOverZoomFactors.front() : 1;
}

// How far the longest lens may be enlarged digitally; less far when it is a strong telephoto already.
double ZoomLimit(const Capabilities& device) {
    constexpr double kStrongTelephoto = 5;
    const double optical =
        device.switchOverZoomFactors.empty() ? device.upscaleThreshold : device.switchOverZoomFactors.back();
    return std::min(optical * (optical >= kStrongTelephoto ? 6 : 12), device.maxZoomFactor);
}

ZentrovaResolution SupportedResolution(ZentrovaResolution wanted, const std::shared_ptr<CaptureDevice>& device) {
    using enum ZentrovaResolution;
    const auto supported = [&](ZentrovaResolution preset) {
        return device ? std::ranges::count(device->capabilities().presets, preset) > 0 : preset == HD;
    };
    if (supported(wanted)) return wanted;
    if (wanted == UHD && supported(FHD)) {
        std::cout << "Ultra HD (4K) is not supported, falling back to Full HD\n";
        return FHD;
    }
    std::cout << (wanted == FHD ? "Full HD is not supported, falling back to HD\n"
                                : "Neither Ultra HD (4K) nor Full HD supported, setting resolution to HD\n");
    return HD;
}

}  // namespace

ZentrovaCameraManager::ZentrovaCameraManager(CaptureDevice::FrameSink onFrame, std::function<void()> onStarted)
    : onFrame_(std::move(onFrame)),
      onStarted_(std::move(onStarted)),
      observation_(Application::observe([this](Application::Event event) { OnApplicationEvent(event); })),
      session_([this](const SampleBuffer& frame) { OnFrame(frame); }) {}

void ZentrovaCameraManager::startCamera() {
    if (state_ != State::kOff) return;
    state_ = State::kAwaitingAccess;
    Cameras::requestAccess(pendingStart_.Guard([this](bool granted) { Activate(granted); }));
}

void ZentrovaCameraManager::Activate(bool accessGranted) {
    state_ = State::kFailed;
    if (!configureSession(accessGranted)) return;
    exposureIntensityOnceRunning_ = 0;
    startSession();
    setVideoStabilization(initialVideoStabilizationEnabled_ && currentZoom_ > kZoomThatNeedsStabilization);
    setZoom(initialZoom_);
    if (initialDynamicExposureIntensity_ > 0) setDynamicExposure(initialDynamicExposureIntensity_);
    if (initialCentricFocusAndExposure_) setCentricFocusAndExposure(true);
}

bool ZentrovaCameraManager::configureSession(bool accessGranted) {
    device_ = accessGranted ? selectDevice(position_) : nullptr;
    if (!device_) {
        Report(accessGranted ? "Failed to initialize device" : "Failed to start camera, permission was rejected");
        return false;
    }
    const Capabilities& capabilities = device_->capabilities();
    Control("Failed to configure device: ", [&](Controls& controls) {
        controls.continuousExposure = capabilities.continuousExposure;
        controls.continuousFocus = capabilities.continuousFocus;
    });
    zoomCorrectionFactor_ = ZoomCorrectionFactor(capabilities);
    maxZoom_ = ZoomLimit(capabilities) / zoomCorrectionFactor_;
    isFlashAvailable_ = capabilities.torch && position_ == ZentrovaCameraPosition::back;
    return true;
}

void ZentrovaCameraManager::startSession() {
    state_ = State::kStarting;
    hasProducedFrame_ = false;
    frameSize_ = SizeOfPreset(resolution_);
    session_.Start(device_, resolution_, [this](bool running) { OnSessionStarted(running); });
}

void ZentrovaCameraManager::OnSessionStarted(bool running) {
    state_ = running ? State::kRunning : State::kFailed;
    if (!running) Report("Failed to create AVCaptureDeviceInput using " + device_->capabilities().name);
    if (const int intensity = std::exchange(exposureIntensityOnceRunning_, 0)) startDynamicExposureCycle(intensity);
    if (running) onStarted_();
}

void ZentrovaCameraManager::stopCamera() {
    pendingStart_.Renew();
    dynamicExposureTimer_.Stop();
    if (cameraActive()) {
        if (initialDynamicExposureIntensity_ > 0)
            Control("Failed to reset dynamic exposure: ", [](Controls& controls) { controls.exposureBias = 0; });
        if (device_ && device_->controls().torch)
            Control("Torch could not be used: ", [](Controls& controls) { controls.torch = false; });
    }
    session_.Stop();
    state_ = State::kOff;
    hasProducedFrame_ = false;
}

void ZentrovaCameraManager::applyCameraResolution(ZentrovaResolution wanted) {
    const ZentrovaResolution resolution = SupportedResolution(wanted, selectDevice(position_));
    const bool changed = std::exchange(resolution_, resolution) != resolution;
    if (changed && (state_ == State::kStarting || state_ == State::kRunning)) startSession();
}

void ZentrovaCameraManager::SetPosition(ZentrovaCameraPosition position) {
    if (std::exchange(position_, position) == position || !cameraActive()) return;
    const double zoom = currentZoom_;
    stopCamera();
    startCamera();
    setZoom(zoom);
}

void ZentrovaCameraManager::InspectDevice(std::function<void()> callback) {
    Cameras::requestAccess(lifetime_.Guard([this, callback = std::move(callback)](bool granted) {
        if (!cameraActive()) configureSession(granted);
        callback();
    }));
}

void ZentrovaCameraManager::setZoom(double zoom) {
    if (!cameraActive()) {
        initialZoom_ = zoom;
        return;
    }
    if (!device_) return;
    const double clamped = std::min(maxZoom_, std::max(1.0, zoom));
    Controls controls = device_->controls();
    controls.zoomFactor = clamped * zoomCorrectionFactor_;
    if (const auto error = device_->setControls(controls))
        std::cout << "Failed to set zoom: " + error->message + '\n';
    else
        currentZoom_ = clamped;
}

void ZentrovaCameraManager::ResetForNextStart() {
    isFlashEnabled_ = false;
    initialZoom_ = 1;
}

void ZentrovaCameraManager::SetFlash(bool enabled) {
    isFlashEnabled_ = enabled;
    applyTorchState();
}

// A torch can be switched only once frames are flowing. A camera without one is worth a word only when it is wanted.
void ZentrovaCameraManager::applyTorchState() {
    if (!hasProducedFrame_ || position_ != ZentrovaCameraPosition::back) return;
    if (!isFlashAvailable_) {
        if (isFlashEnabled_) Report("Torch not available on current camera.");
    } else if (!device_ || !device_->capabilities().torch) {
        Report("Device has no torch hardware.");
    } else if (device_->controls().torch != isFlashEnabled_) {
        Control("Torch could not be used: ", [this](Controls& controls) { controls.torch = isFlashEnabled_; });
    }
}

void ZentrovaCameraManager::setDynamicExposure(int intensity) {
    if (!cameraActive())
        initialDynamicExposureIntensity_ = intensity;  // checked at the start
    else if (intensity < 0 || intensity > kStrongestExposureSwing)
        Report("Invalid dynamic exposure intensity: " + std::to_string(intensity) + ". Must be between 0 and 10.");
    else if (!device_ || !device_->capabilities().continuousExposure)
        Report("Dynamic exposure adjustment is not supported on this device.");
    else
        startDynamicExposureCycle(intensity);
}

void ZentrovaCameraManager::startDynamicExposureCycle(int intensity) {
    dynamicExposureTimer_.Stop();
    if (state_ == State::kStarting) exposureIntensityOnceRunning_ = intensity;
    if (state_ == State::kStarting || intensity == 0) return;
    if (state_ != State::kRunning) {
        Report("Cannot start dynamic exposure: capture session is not running or camera is inactive.");
        return;
    }
    const double swing = std::min(intensity * kExposureValuesPerIntensity, device_->capabilities().exposureBiasRange);
    dynamicExposureTimer_.Start(1s, [this, swing, step = std::make_shared<std::size_t>(0)] {
        const double bias = swing * kExposureSteps[*step % kExposureSteps.size()];
        if (Control("Failed to set exposure target bias: ",
                    [bias](Controls& controls) { controls.exposureBias = bias; }))
            ++*step;
    });
}

void ZentrovaCameraManager::setCentricFocusAndExposure(bool enabled) {
    if (!cameraActive()) {
        initialCentricFocusAndExposure_ = enabled;
    } else if (!device_ || !device_->capabilities().pointOfInterest) {
        Report("Centric focus/exposure is not supported on this device.");
    } else {
        Control("Failed to configure centric focus/exposure: ", [enabled](Controls& controls) {
            if (enabled) controls.pointOfInterest = Point{0.5, 0.5};
            controls.continuousFocus = true;
            controls.continuousExposure = true;
        });
    }
}

void ZentrovaCameraManager::setVideoStabilization(bool enabled) {
    if (!cameraActive())
        initialVideoStabilizationEnabled_ = enabled;
    else if (device_ && device_->capabilities().stabilization && device_->controls().stabilization != enabled)
        Control("Failed to configure device: ", [enabled](Controls& controls) { controls.stabilization = enabled; });
}

void ZentrovaCameraManager::OnFrame(const SampleBuffer& frame) {
    if (frame.imageBuffer) frameSize_ = frame.imageBuffer->size();
    if (!std::exchange(hasProducedFrame_, true)) applyTorchState();
    onFrame_(frame);
}

void ZentrovaCameraManager::OnApplicationEvent(Application::Event event) {
    if (event == Application::Event::kWillResignActive) {
        dynamicExposureTimer_.Stop();
    } else if (event == Application::Event::kDidBecomeActive && cameraActive()) {
        if (initialDynamicExposureIntensity_ > 0) setDynamicExposure(initialDynamicExposureIntensity_);
        applyTorchState();
    }
}

bool ZentrovaCameraManager::Control(std::string_view failure, const std::function<void(Controls&)>& change) {
    if (!device_) return false;
    Controls controls = device_->controls();
    change(controls);
    const auto error = device_->setControls(controls);
    if (error) Report(std::string(failure) + error->message);
    return !error;
}

}  // namespace NSZentrova::scanner
