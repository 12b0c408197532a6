#pragma once

#include <functional>
#include <memory>

#include "platform/dispatch/timer.h"
#include "platform/dispatch/work_queue.h"
#include "zentrova_sdk/capture_device.h"

namespace NSZentrova::platform {

/// Runs a capture device without blocking the main thread, and brings its frames there. A frame that the main thread
/// has not taken by the time the next one arrives is dropped. Main thread only.
class CaptureSession {
public:
    using CaptureDevice = ZentrovaSDK::CaptureDevice;

    explicit CaptureSession(CaptureDevice::FrameSink onFrame) : onFrame_(std::move(onFrame)) {}

    /// Stops what was running. `onStarted` hears later whether the device runs, unless Stop() comes first.
    void Start(const std::shared_ptr<CaptureDevice>& device, ZentrovaSDK::ZentrovaResolution preset,
               std::function<void(bool running)> onStarted);

    /// No frame is delivered after this, although the device itself stops a little later.
    void Stop();

private:
    class Run;

    CaptureDevice::FrameSink onFrame_;
    std::shared_ptr<Run> run_;
    Lifetime runLifetime_;
    WorkQueue queue_{"zentrova.camera", 1};  // serial, so that a stop cannot overtake its start
};

}  // namespace NSZentrova::platform
