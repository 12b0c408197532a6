/*
 * Holds what capture devices have in common: starting and stopping under one lock, remembering
 * controls, and handing each frame to the current sink after a digital zoom. Subclasses supply the
 * streaming and call deliverFrame().
 */
#include "zentrova_sdk/capture_device.h"

#include <utility>

#include "platform/camera/preset.h"
#include "platform/ui/canvas.h"

namespace ZentrovaSDK {
namespace {

using NSZentrova::platform::Canvas;
using NSZentrova::platform::Picture;

Bitmap Zoomed(const Bitmap& frame, double factor) {
    if (factor <= 1) return frame.converted(Bitmap::Format::kBgra);
    const Point center = Rect::ofSize(frame.size()).center();
    Canvas canvas(frame.size());
    // The picture is drawn larger than the canvas: at factor 2, a 1280 x 720 frame covers (-640,
    // -360) to (1920, 1080), so its middle quarter fills the result.
    canvas.Draw(Picture{frame, Rect::between(center - center * factor, center + center * factor)});
    return std::move(canvas).Finish().value_or(Bitmap{});
}

}  // namespace

CaptureDevice::CaptureDevice() : CaptureDevice(Capabilities{}) {}

CaptureDevice::CaptureDevice(Capabilities capabilities) : capabilities_(std::move(capabilities)) {}

std::optional<Error> CaptureDevice::setControls(const Controls& controls) {
    auto error = applyControls(controls);
    if (!error) controls_.set(controls);
    return error;
}

bool CaptureDevice::start(ZentrovaResolution preset, std::shared_ptr<FrameSink> sink) {
    const std::lock_guard lock(startAndStop_);
    if (isRunning()) stopStreaming();
    // Set before streaming starts, so that the first frame already finds it.
    sink_.set(std::move(sink));
    if (!startStreaming(NSZentrova::platform::SizeOfPreset(preset))) sink_.set(nullptr);
    return isRunning();
}

void CaptureDevice::stop(const std::shared_ptr<FrameSink>& sink) {
    const std::lock_guard lock(startAndStop_);
    // A late stop from an earlier user must not end the stream of a newer one; a null sink stops
    // whichever is running.
    if (sink && sink_.get() != sink) return;
    sink_.set(nullptr);
    stopStreaming();
}

// Must not take startAndStop_: stop() holds it while a subclass may be waiting for the delivering
// thread to finish.
void CaptureDevice::deliverFrame(const Bitmap& frame) {
    if (const auto sink = sink_.get())
        (*sink)({ZentrovaCore::PixelBuffer::fromBitmap(Zoomed(frame, controls().zoomFactor))});
}

}  // namespace ZentrovaSDK
