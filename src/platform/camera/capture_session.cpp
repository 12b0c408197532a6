/*
 * Starts and stops a device on a serial queue and passes its frames to the main thread through a
 * one-place mailbox. Each start creates a Run, whose destructor stops the device; renewing the
 * lifetime silences callbacks of the previous run at once.
 */
#include "platform/camera/capture_session.h"

#include <mutex>
#include <utility>

namespace NSZentrova::platform {
namespace {

using ZentrovaSDK::CaptureDevice;
using ZentrovaSDK::SampleBuffer;

// Holds the newest frame that the main thread has not taken yet.
class Mailbox {
public:
    std::optional<SampleBuffer> Exchange(std::optional<SampleBuffer> frame) {
        const std::lock_guard lock(mutex_);
        return std::exchange(frame_, std::move(frame));
    }

private:
    std::mutex mutex_;
    std::optional<SampleBuffer> frame_;
};

CaptureDevice::FrameSink OnMainThread(CaptureDevice::FrameSink onFrame) {
    return [mailbox = std::make_shared<Mailbox>(), onFrame = std::move(onFrame)](const SampleBuffer& frame) {
        const bool alreadyAnnounced = mailbox->Exchange(frame).has_value();
        // A main-thread call is pending exactly while the mailbox is full, so value() finds a
        // frame there, the newest one.
        if (!alreadyAnnounced) MainLoop::post([mailbox, onFrame] { onFrame(mailbox->Exchange(std::nullopt).value()); });
    };
}

}  // namespace

// One use of a device, which ends with the last reference to this.
class CaptureSession::Run {
public:
    Run(std::shared_ptr<CaptureDevice> device, CaptureDevice::FrameSink sink)
        : device_(std::move(device)), sink_(std::make_shared<CaptureDevice::FrameSink>(std::move(sink))) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // The sink identifies this run, so the device ignores the call if another sink has replaced
    // it.
    ~Run() { device_->stop(sink_); }

    bool Start(ZentrovaSDK::ZentrovaResolution preset) { return device_->start(preset, sink_); }

private:
    std::shared_ptr<CaptureDevice> device_;
    std::shared_ptr<CaptureDevice::FrameSink> sink_;
};

void CaptureSession::Start(const std::shared_ptr<CaptureDevice>& device, ZentrovaSDK::ZentrovaResolution preset,
                           std::function<void(bool)> onStarted) {
    Stop();
    // Guarded after Stop() has renewed the lifetime, so the callbacks belong to the new run.
    run_ = std::make_shared<Run>(device, OnMainThread(runLifetime_.Guard(onFrame_)));
    queue_.Post([run = run_, preset, report = runLifetime_.Guard(std::move(onStarted))] {
        // The device starts here on the queue, while the capture is initialised; only the report
        // runs on the main thread.
        MainLoop::post([report, running = run->Start(preset)] { report(running); });
    });
}

void CaptureSession::Stop() {
    runLifetime_.Renew();
    // Moving the reference into the task lets the device be stopped on the queue, where waiting
    // does not block the main thread.
    if (run_) queue_.Post([run = std::move(run_)]() mutable { run.reset(); });
}

}  // namespace NSZentrova::platform
