#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "zentrova/export.h"
#include "zentrova_sdk/capture_device.h"
#include "zentrova_sdk/delegates.h"
#include "zentrova_sdk/view.h"
#include "zentrova_sdk/zentrova_config.h"

namespace NSZentrova::scanner {
class ScanController;
}

namespace ZentrovaSDK {

/// The margins of a view that something else covers, in points.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

/// The looks of a button on the preview. Measures are in points.
struct ButtonStyle {
    std::optional<Point> position = std::nullopt;  ///< of the top-left corner; none for a column at the top left
    double iconSize = 25;
    std::optional<Color> tintColor = std::nullopt;  ///< none: built-in icons are white, custom ones keep their colours
    Color backgroundColor = Color::clear();
    double cornerRadius = 0;
    double padding = 6;
    bool useCustomIcon = false;
};

/// A camera preview that scans what it sees. Main thread only, and it needs the MainLoop to run. A delegate may do
/// anything to the view, even destroy it.
class ZENTROVA_API ZentrovaView final : public View {
public:
    explicit ZentrovaView(Size size = {});
    ~ZentrovaView() override;

    /// The view follows later changes to the settings.
    [[nodiscard]] std::shared_ptr<ZentrovaConfig> config() const;
    void setConfig(std::shared_ptr<ZentrovaConfig> config);

    void setPreviewFramesDelegate(std::weak_ptr<ZentrovaPreviewFramesDelegate> delegate);
    void setZentrovaPerformanceDelegate(const std::weak_ptr<ZentrovaPerformanceDelegate>& delegate);

    /// Shows the preview without decoding.
    void startCamera();

    /// Starts or resumes decoding, after five frames in which the camera settles. Fails with configNotSet.
    [[nodiscard]] std::optional<Error> startScanning(std::weak_ptr<ZentrovaResultDelegate> delegate);

    /// Turns the camera off and forgets the results, the zoom and the flash.
    void stopScanning();

    /// Stops decoding and leaves the preview running.
    void pauseScanning();

    /// In the AR modes that take taps: holds the last frame still so that its results can be selected at leisure.
    void freezeScanning();
    void unfreezeScanning();

    /// In AR mode: selects every result in sight, as far as the limit allows.
    void selectVisibleBarcodes();

    /// Gives the result delegate what the preview shows, at the camera's resolution and with no results.
    void captureImage();

    /// What is set while the camera is off takes effect when it starts.
    void setCamera(ZentrovaCameraPosition position);
    void setZoomFactor(float zoom);
    [[nodiscard]] float getCurrentZoomFactor() const;
    void setFlash(bool on);
    void setCentricFocusAndExposure(bool enabled);
    void setVideoStabilization(bool enabled);

    /// Swings the exposure up and down each second, which helps with glare and shadow; 0 (off) to 10.
    void setDynamicExposure(int intensity);

    /// These call back at once, unless the user has yet to allow access to the camera.
    void getMaxZoomFactor(std::function<void(float)> callback);
    void isFlashAvailable(std::function<void(bool)> callback);

    /// The close button stops scanning, and `onClose` runs afterwards.
    void configureCloseButtonWithVisible(bool visible, const ButtonStyle& style = {},
                                         std::optional<Bitmap> customIcon = {}, std::function<void()> onClose = {});
    void configureFlashButtonWithVisible(bool visible, const ButtonStyle& style = {},
                                         std::optional<Bitmap> customIconFlashOn = {},
                                         std::optional<Bitmap> customIconFlashOff = {});

    /// The zoom button switches between two factors, 3 and 1 at first.
    void configureZoomButtonWithVisible(bool visible, const ButtonStyle& style = {},
                                        std::optional<Bitmap> customIconZoomedIn = {},
                                        std::optional<Bitmap> customIconZoomedOut = {},
                                        std::optional<float> zoomedInFactor = {},
                                        std::optional<float> zoomedOutFactor = {});

    /// Buttons keep clear of these margins.
    void setSafeAreaInsets(const EdgeInsets& insets);

    [[nodiscard]] Size size() const override;
    void setSize(Size size) override;
    [[nodiscard]] Bitmap render() const override;
    void tap(Point point) override;
    void pinch(PinchPhase phase, double scale) override;

private:
    std::shared_ptr<NSZentrova::scanner::ScanController> controller_;
};

}  // namespace ZentrovaSDK
