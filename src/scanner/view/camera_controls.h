#pragma once

#include <functional>
#include <optional>

#include "scanner/camera/camera_manager.h"
#include "scanner/overlays/control_buttons.h"

namespace NSZentrova::scanner {

/// The user's hold on the camera: the buttons on the preview, and pinching.
class CameraControls {
public:
    using ButtonKind = ZentrovaControlButtons::ButtonKind;

    CameraControls(ZentrovaCameraManager& camera, std::function<void()> stopScanning)
        : camera_(camera), stopScanning_(std::move(stopScanning)) {}

    ZentrovaControlButtons& Buttons() { return buttons_; }
    void SetSafeArea(const EdgeInsets& insets) { safeArea_ = insets; }
    void SetCloseAction(std::function<void()> action) { onCloseAction_ = std::move(action); }

    /// A factor that is not given stays as it is. Zoomed in is never less than zoomed out, nor that less than 1.
    void SetZoomFactors(std::optional<float> zoomedIn, std::optional<float> zoomedOut);

    /// Presses the button at `point`; false when there is none.
    bool Tap(Point point, Size viewSize);
    void Pinch(View::PinchPhase phase, double scale);
    void Draw(Canvas& canvas, Size viewSize) const { buttons_.Draw(canvas, ButtonState(viewSize)); }

private:
    [[nodiscard]] ZentrovaControlButtons::State ButtonState(Size viewSize) const;
    [[nodiscard]] bool currentlyZoomedIn() const;
    void handleCloseTapped();

    ZentrovaCameraManager& camera_;
    std::function<void()> stopScanning_;
    std::function<void()> onCloseAction_;
    ZentrovaControlButtons buttons_;
    EdgeInsets safeArea_;
    double zoomedInFactor_ = 3;
    double zoomedOutFactor_ = 1;
    double zoomAtPinchStart_ = 1;
};

}  // namespace NSZentrova::scanner
