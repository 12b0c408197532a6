/*
 * Turns taps and pinches into flash, zoom and close commands. Tapping and drawing both build the
 * button state afresh from the camera, so a tap is tested against the layout that the camera's
 * present state gives.
 */
#include "scanner/view/camera_controls.h"

#include <algorithm>

namespace NSZentrova::scanner {

void CameraControls::SetZoomFactors(std::optional<float> zoomedIn, std::optional<float> zoomedOut) {
    if (zoomedOut) zoomedOutFactor_ = std::max(1.0F, *zoomedOut);
    if (zoomedIn) zoomedInFactor_ = *zoomedIn;
    // Runs last, so it also holds when only one factor is given: with 3 and 1 stored, zooming out
    // to 4 lifts both to 4.
    zoomedInFactor_ = std::max(zoomedOutFactor_, zoomedInFactor_);
}

bool CameraControls::Tap(Point point, Size viewSize) {
    const auto button = buttons_.ButtonAt(point, ButtonState(viewSize));
    if (!button) return false;
    switch (*button) {
        case ButtonKind::close: handleCloseTapped(); break;
        case ButtonKind::flash: camera_.SetFlash(!camera_.isFlashEnabled()); break;
        case ButtonKind::zoom:
            camera_.setZoom(std::min(camera_.maxZoom(), currentlyZoomedIn() ? zoomedOutFactor_ : zoomedInFactor_));
            break;
    }
    return true;
}

void CameraControls::Pinch(View::PinchPhase phase, double scale) {
    if (!camera_.cameraActive()) return;
    if (phase == View::PinchPhase::kBegan) zoomAtPinchStart_ = camera_.Zoom();
    // `scale` counts from the start of the pinch, so it multiplies the zoom kept then: 2 at the
    // start and 1.5 now give 3.
    if (phase == View::PinchPhase::kChanged) camera_.setZoom(zoomAtPinchStart_ * scale);
}

ZentrovaControlButtons::State CameraControls::ButtonState(Size viewSize) const {
    return {viewSize, safeArea_, camera_.isFlashAvailable(), camera_.isFlashEnabled(), currentlyZoomedIn()};
}

bool CameraControls::currentlyZoomedIn() const {
    constexpr double kTolerance = 0.03;  // a pinch seldom ends exactly where it began
    return camera_.Zoom() > std::min(zoomedOutFactor_, camera_.maxZoom()) + kTolerance;
}

void CameraControls::handleCloseTapped() {
    stopScanning_();
    // Posted, so that the application's action runs after the tap has been dealt with.
    if (onCloseAction_) MainLoop::post(onCloseAction_);
}

}  // namespace NSZentrova::scanner
