// The part of ScanController that the user sees and touches.
#include "scanner/view/scan_controller.h"

namespace NSZentrova::scanner {
namespace {

constexpr Color kFreezeShade = Color::black().withAlpha(0.5);

}  // namespace

void ScanController::SetViewSize(Size size) {
    size_ = size;
    // The region depends on how the view crops the frame, so a new size calls for a new region in
    // the decoder.
    applyRegionOfInterest();
    if (arManager_) arManager_->SetViewport(size);
}

Bitmap ScanController::Render() const {
    const Rect bounds = Rect::ofSize(size_);
    Canvas canvas(size_);
    const auto fill = [&](const Color& color) {
        canvas.Draw(Shape{.contours = {ToContour(bounds.corners())}, .fill = color});
    };
    const auto cover = [&](const Bitmap& picture) {
        canvas.Draw(Picture{picture, AspectFill(picture.size(), bounds)});
    };

    fill(Color::black());
    if (frozenImage_) {
        cover(*frozenImage_);
        // While unfreezing, the picture stays without its shade until the camera has had time to
        // restart.
        if (!isUnfreezing_) fill(kFreezeShade);
        locationsView_.Draw(canvas);
    } else {
        if (lastImageBuffer_) cover(UprightFrame(*lastImageBuffer_, Application::interfaceOrientation()));
        locationsView_.Draw(canvas);
        if (settings_ && camera_.cameraActive()) roiView_.Draw(canvas, size_, *settings_);
        noActiveDecodersOverlay_.Draw(canvas, size_);
    }
    if (ShowsButtons()) controls_.Draw(canvas, size_);
    return std::move(canvas).Finish().value_or(Bitmap{});
}

void ScanController::Tap(Point point) {
    // The close button stops the scan, which can hand out results, and the application may drop
    // the view in answer. This reference keeps the controller until the tap is done.
    const auto self = shared_from_this();
    if (ShowsButtons() && controls_.Tap(point, size_)) return;
    if (ArIsOn()) taps_.Tap(point, MayBeginDoubleTap(point));
}

// A tap on a result selects it at once, so two of them toggle it twice rather than freezing the picture.
bool ScanController::MayBeginDoubleTap(Point point) const {
    // Tap has already made sure that AR is on, so `settings_` is not null here.
    if (!arManager_) return true;
    const auto ar = settings_->arConfig();
    // A paused scan cannot be frozen by a double tap, but a frozen picture can still be released
    // by one.
    return ar->doubleTapToFreezeEnabled() && ar->arMode() != ZentrovaARMode::passive &&
           !arManager_->hasBarcodeAtPoint(point) && (frozenImage_ || !arManager_->isScanningPaused());
}

void ScanController::barcodeSingleTapGesture(Point point) {
    if (ArIsOn() && arManager_) arManager_->handleBarcodeTapGesture(point);
}

void ScanController::doubleTapGesture() {
    // The picture is still there while unfreezing, so a double tap then goes to unfreezeScanning,
    // which ignores it.
    if (frozenImage_)
        unfreezeScanning();
    else
        freezeScanning();
}

void ScanController::Pinch(View::PinchPhase phase, double scale) {
    if (settings_ && settings_->pinchToZoomEnabled()) controls_.Pinch(phase, scale);
}

}  // namespace NSZentrova::scanner
