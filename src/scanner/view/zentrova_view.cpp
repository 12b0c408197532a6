/*
 * Passes the calls of the public view on to one ScanController, which the constructor makes and
 * the other methods share. What concerns the device goes to the controller's Camera(), the buttons
 * and the safe area go to its Controls(), and the rest goes to the controller itself. Nothing is
 * checked or converted on the way but a few numbers narrowed to float.
 */
#include "zentrova_sdk/zentrova_view.h"

#include <utility>

#include "scanner/view/scan_controller.h"

namespace ZentrovaSDK {

using NSZentrova::scanner::ScanController;
using ButtonKind = NSZentrova::scanner::ZentrovaControlButtons::ButtonKind;

ZentrovaView::ZentrovaView(Size size) : controller_(std::make_shared<ScanController>(size)) {}

ZentrovaView::~ZentrovaView() = default;

std::shared_ptr<ZentrovaConfig> ZentrovaView::config() const { return controller_->Settings(); }
void ZentrovaView::setConfig(std::shared_ptr<ZentrovaConfig> config) { controller_->SetSettings(std::move(config)); }

void ZentrovaView::setPreviewFramesDelegate(std::weak_ptr<ZentrovaPreviewFramesDelegate> delegate) {
    controller_->SetFramesDelegate(std::move(delegate));
}

void ZentrovaView::setZentrovaPerformanceDelegate(const std::weak_ptr<ZentrovaPerformanceDelegate>& delegate) {
    controller_->SetPerformanceDelegate(delegate);
}

// The delegate comes as a weak pointer, so handing it over does not keep it alive; the caller has
// to hold it. An error of the controller is returned as it is.
std::optional<Error> ZentrovaView::startScanning(std::weak_ptr<ZentrovaResultDelegate> delegate) {
    return controller_->startScanning(std::move(delegate));
}

void ZentrovaView::startCamera() { controller_->Camera().startCamera(); }
void ZentrovaView::stopScanning() { controller_->stopScanning(); }
void ZentrovaView::pauseScanning() { controller_->pauseScanning(); }
void ZentrovaView::freezeScanning() { controller_->freezeScanning(); }
void ZentrovaView::unfreezeScanning() { controller_->unfreezeScanning(); }
void ZentrovaView::selectVisibleBarcodes() { controller_->selectVisibleBarcodes(); }
void ZentrovaView::captureImage() { controller_->captureImage(); }

void ZentrovaView::setCamera(ZentrovaCameraPosition position) { controller_->Camera().SetPosition(position); }
void ZentrovaView::setZoomFactor(float zoom) { controller_->Camera().setZoom(zoom); }
// Can be const although Camera() also serves the setters, because the constness of the view does
// not reach through the shared pointer. The cast may round, so compare the result with a
// tolerance.
float ZentrovaView::getCurrentZoomFactor() const { return static_cast<float>(controller_->Camera().Zoom()); }
void ZentrovaView::setFlash(bool on) { controller_->Camera().SetFlash(on); }
void ZentrovaView::setDynamicExposure(int intensity) { controller_->Camera().setDynamicExposure(intensity); }
void ZentrovaView::setVideoStabilization(bool enabled) { controller_->Camera().setVideoStabilization(enabled); }

void ZentrovaView::setCentricFocusAndExposure(bool enabled) {
    controller_->Camera().setCentricFocusAndExposure(enabled);
}

void ZentrovaView::getMaxZoomFactor(std::function<void(float)> callback) {
    auto& camera = controller_->Camera();
    // The zoom is read inside the lambda, so it is the value at the time InspectDevice calls back,
    // not at the time of this call. The camera is captured by reference and has to outlive the
    // wait, while the callback is moved in because the parameter ends with this function. An empty
    // callback would throw std::bad_function_call when it is called.
    camera.InspectDevice([&camera, callback = std::move(callback)] { callback(static_cast<float>(camera.maxZoom())); });
}

void ZentrovaView::isFlashAvailable(std::function<void(bool)> callback) {
    auto& camera = controller_->Camera();
    // Asks within the inspection for the same reason as getMaxZoomFactor, and under the same
    // conditions.
    camera.InspectDevice([&camera, callback = std::move(callback)] { callback(camera.isFlashAvailable()); });
}

void ZentrovaView::configureCloseButtonWithVisible(bool visible, const ButtonStyle& style,
                                                   std::optional<Bitmap> customIcon, std::function<void()> onClose) {
    // Look and action are passed on together at each call. A caller who wants to change just the
    // style has to give onClose again, or an empty action is handed on.
    controller_->Controls().Buttons().Configure(ButtonKind::close, {visible, style, std::move(customIcon)});
    controller_->Controls().SetCloseAction(std::move(onClose));
}

void ZentrovaView::configureFlashButtonWithVisible(bool visible, const ButtonStyle& style,
                                                   std::optional<Bitmap> customIconFlashOn,
                                                   std::optional<Bitmap> customIconFlashOff) {
    // The icon for on comes before the one for off. Both have the same type, so a swap would still
    // compile.
    controller_->Controls().Buttons().Configure(
        ButtonKind::flash, {visible, style, std::move(customIconFlashOn), std::move(customIconFlashOff)});
}

void ZentrovaView::configureZoomButtonWithVisible(bool visible, const ButtonStyle& style,
                                                  std::optional<Bitmap> customIconZoomedIn,
                                                  std::optional<Bitmap> customIconZoomedOut,
                                                  std::optional<float> zoomedInFactor,
                                                  std::optional<float> zoomedOutFactor) {
    controller_->Controls().Buttons().Configure(
        ButtonKind::zoom, {visible, style, std::move(customIconZoomedIn), std::move(customIconZoomedOut)});
    // The factors belong to the controls and not to the button's look. One that is left out goes
    // on as an empty optional, so no default is chosen here.
    controller_->Controls().SetZoomFactors(zoomedInFactor, zoomedOutFactor);
}

void ZentrovaView::setSafeAreaInsets(const EdgeInsets& insets) { controller_->Controls().SetSafeArea(insets); }

Size ZentrovaView::size() const { return controller_->ViewSize(); }
void ZentrovaView::setSize(Size size) { controller_->SetViewSize(size); }
Bitmap ZentrovaView::render() const { return controller_->Render(); }
void ZentrovaView::tap(Point point) { controller_->Tap(point); }
void ZentrovaView::pinch(PinchPhase phase, double scale) { controller_->Pinch(phase, scale); }

}  // namespace ZentrovaSDK
