#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "zentrova/export.h"
#include "zentrova_sdk/delegates.h"
#include "zentrova_sdk/types.h"
#include "zentrova_sdk/zentrova_ar_config.h"

namespace NSZentrova::scanner {
struct RegionImport;
}

namespace ZentrovaSDK {

struct ZentrovaConfigDefaults {
    static constexpr Color kRed{0.8, 1 / 255.0, 25 / 255.0};
    static constexpr Color kTranslucentRed = kRed.withAlpha(0.5);
    static constexpr Color kShade = Color::black().withAlpha(0.39502278);
};

/// The settings of a scanner view or a still-image scan. Hold it in a std::shared_ptr. Any thread may use it; a view
/// hears of changes on the main thread. Widths are in points.
class ZENTROVA_API ZentrovaConfig : public std::enable_shared_from_this<ZentrovaConfig> {
public:
    /// Settings with a decoder configuration in which every decoder is still disabled.
    static std::shared_ptr<ZentrovaConfig> initWithDefaultDecoderConfig();

    /// In percent of the view. A region that is empty or leaves the view is refused with invalidROIFormat. A negative
    /// width or height counts from the other side, and the region is kept as it was given.
    [[nodiscard]] std::optional<Error> setRegionOfInterest(const Rect& region);
    [[nodiscard]] Rect getRegionOfInterest() const { return regionOfInterest_.get(); }

    /// What to decode. Nothing is scanned while this is null.
    [[nodiscard]] std::shared_ptr<ZentrovaCore::Config> decoderConfig() const { return decoderConfig_.get(); }
    void setDecoderConfig(std::shared_ptr<ZentrovaCore::Config> value) { decoderConfig_.set(std::move(value)); }

    /// Never null: assigning null restores the defaults.
    [[nodiscard]] std::shared_ptr<ZentrovaARConfig> arConfig() const { return arConfig_.get(); }
    void setArConfig(std::shared_ptr<ZentrovaARConfig> value);

    [[nodiscard]] ZentrovaResolution zentrovaResolution() const { return zentrovaResolution_.get(); }
    void setZentrovaResolution(ZentrovaResolution value);

    /// Shades what lies outside the region of interest and draws a border around it.
    [[nodiscard]] bool regionOfInterestVisible() const { return regionOfInterestVisible_.get(); }
    void setRegionOfInterestVisible(bool value) { setAndAnnounce(regionOfInterestVisible_, value); }

    [[nodiscard]] Color roiLineColor() const { return roiLineColor_.get(); }
    void setRoiLineColor(Color value) { setAndAnnounce(roiLineColor_, value); }

    [[nodiscard]] float roiLineWidth() const { return roiLineWidth_.get(); }
    void setRoiLineWidth(float value) { setAndAnnounce(roiLineWidth_, value); }

    [[nodiscard]] Color roiOverlayBackgroundColor() const { return roiOverlayBackgroundColor_.get(); }
    void setRoiOverlayBackgroundColor(Color value) { setAndAnnounce(roiOverlayBackgroundColor_, value); }

    /// The indicator shows the line that is read under the custom option "single_line_scan".
    [[nodiscard]] Color scanningIndicatorColor() const { return scanningIndicatorColor_.get(); }
    void setScanningIndicatorColor(Color value) { setAndAnnounce(scanningIndicatorColor_, value); }

    [[nodiscard]] float scanningIndicatorWidth() const { return scanningIndicatorWidth_.get(); }
    void setScanningIndicatorWidth(float value) { setAndAnnounce(scanningIndicatorWidth_, value); }

    /// 1 blinks slowly and 2 quickly; anything else is steady.
    [[nodiscard]] std::int64_t scanningIndicatorAnimation() const { return scanningIndicatorAnimation_.get(); }
    void setScanningIndicatorAnimation(std::int64_t value) { setAndAnnounce(scanningIndicatorAnimation_, value); }

    /// Keeps the indicator while nothing is being decoded.
    [[nodiscard]] bool scanningIndicatorAlwaysVisible() const { return scanningIndicatorAlwaysVisible_.get(); }
    void setScanningIndicatorAlwaysVisible(bool value) { setAndAnnounce(scanningIndicatorAlwaysVisible_, value); }

    [[nodiscard]] Color locationLineColor() const { return locationLineColor_.get(); }
    void setLocationLineColor(Color value) { locationLineColor_.set(value); }

    [[nodiscard]] float locationLineWidth() const { return locationLineWidth_.get(); }
    void setLocationLineWidth(float value) { locationLineWidth_.set(value); }

    /// Flashes the outlines of results on the preview.
    [[nodiscard]] bool locationInPreviewEnabled() const { return locationInPreviewEnabled_.get(); }
    void setLocationInPreviewEnabled(bool value) { locationInPreviewEnabled_.set(value); }

    /// Draws them on the image that comes with the results.
    [[nodiscard]] bool locationInImageResultEnabled() const { return locationInImageResultEnabled_.get(); }
    void setLocationInImageResultEnabled(bool value) { locationInImageResultEnabled_.set(value); }

    [[nodiscard]] bool imageResultEnabled() const { return imageResultEnabled_.get(); }
    void setImageResultEnabled(bool value) { imageResultEnabled_.set(value); }

    [[nodiscard]] bool barcodeThumbnailOnResult() const { return barcodeThumbnailOnResult_.get(); }
    void setBarcodeThumbnailOnResult(bool value) { barcodeThumbnailOnResult_.set(value); }

    [[nodiscard]] bool pinchToZoomEnabled() const { return pinchToZoomEnabled_.get(); }
    void setPinchToZoomEnabled(bool value) { pinchToZoomEnabled_.set(value); }

    [[nodiscard]] bool beepOnSuccessEnabled() const { return beepOnSuccessEnabled_.get(); }
    void setBeepOnSuccessEnabled(bool value) { beepOnSuccessEnabled_.set(value); }

    [[nodiscard]] bool vibrateOnSuccessEnabled() const { return vibrateOnSuccessEnabled_.get(); }
    void setVibrateOnSuccessEnabled(bool value) { vibrateOnSuccessEnabled_.set(value); }

    /// Decoding stops at the first frame with a result. Otherwise scanning is continuous.
    [[nodiscard]] bool closeSessionOnResultEnabled() const { return closeSessionOnResultEnabled_.get(); }
    void setCloseSessionOnResultEnabled(bool value) { closeSessionOnResultEnabled_.set(value); }

    /// Seconds until continuous scanning reports the same result again; never, when negative.
    [[nodiscard]] std::int64_t thresholdBetweenDuplicatesScans() const {
        return thresholdBetweenDuplicatesScans_.get();
    }
    void setThresholdBetweenDuplicatesScans(std::int64_t value) {
        thresholdBetweenDuplicatesScans_.set(std::move(value));
    }

    [[nodiscard]] bool showDuplicatesLocations() const { return showDuplicatesLocations_.get(); }
    void setShowDuplicatesLocations(bool value) { showDuplicatesLocations_.set(value); }

    /// The thread limit that these settings export. Only setThreadsLimit() puts one into force.
    [[nodiscard]] std::int64_t decoderThreads() const { return decoderThreads_.get(); }
    void setDecoderThreads(std::int64_t value) { decoderThreads_.set(std::move(value)); }

    [[nodiscard]] std::weak_ptr<ZentrovaConfigChangeDelegate> configChangeDelegate() const {
        return configChangeDelegate_.get();
    }
    void setConfigChangeDelegate(std::weak_ptr<ZentrovaConfigChangeDelegate> value) {
        configChangeDelegate_.set(std::move(value));
    }

    /// Process-wide: how many frames are decoded at once. Anything but 1 to the number of processors is refused with
    /// argumentOutOfBounds.
    [[nodiscard]] std::optional<Error> setThreadsLimit(std::int64_t limit);
    static std::int64_t getThreadsLimit();

    /// Process-wide: the symbols of recent frames are reported along with a frame's own.
    static void setMulticodeCachingEnabled(bool enabled);
    static bool getMulticodeCachingEnabled();
    static void setMulticodeCachingDuration(std::int64_t milliseconds);
    static std::int64_t getMulticodeCachingDuration();

    /// Tells the delegate on a later turn of the main loop that a setting of the view changed, as the setters of those
    /// settings do.
    void announceUISetting();

private:
    friend struct NSZentrova::scanner::RegionImport;

    template <class T>
    void setAndAnnounce(Guarded<T>& setting, T value) {
        setting.set(value);
        announceUISetting();
    }

    Guarded<Rect> regionOfInterest_{Rect::fullScreen()};
    Guarded<std::shared_ptr<ZentrovaCore::Config>> decoderConfig_;
    Guarded<std::shared_ptr<ZentrovaARConfig>> arConfig_{std::make_shared<ZentrovaARConfig>()};
    Guarded<ZentrovaResolution> zentrovaResolution_{ZentrovaResolution::HD};
    Guarded<bool> regionOfInterestVisible_{false};
    Guarded<Color> roiLineColor_{ZentrovaConfigDefaults::kTranslucentRed};
    Guarded<float> roiLineWidth_{2};
    Guarded<Color> roiOverlayBackgroundColor_{ZentrovaConfigDefaults::kShade};
    Guarded<Color> scanningIndicatorColor_{ZentrovaConfigDefaults::kTranslucentRed};
    Guarded<float> scanningIndicatorWidth_{2};
    Guarded<std::int64_t> scanningIndicatorAnimation_{0};
    Guarded<bool> scanningIndicatorAlwaysVisible_{false};
    Guarded<Color> locationLineColor_{ZentrovaConfigDefaults::kRed};
    Guarded<float> locationLineWidth_{2};
    Guarded<bool> locationInPreviewEnabled_{true};
    Guarded<bool> locationInImageResultEnabled_{false};
    Guarded<bool> imageResultEnabled_{false};
    Guarded<bool> barcodeThumbnailOnResult_{true};
    Guarded<bool> pinchToZoomEnabled_{false};
    Guarded<bool> beepOnSuccessEnabled_{true};
    Guarded<bool> vibrateOnSuccessEnabled_{false};
    Guarded<bool> closeSessionOnResultEnabled_{true};
    Guarded<std::int64_t> thresholdBetweenDuplicatesScans_{5};
    Guarded<bool> showDuplicatesLocations_{true};
    Guarded<std::int64_t> decoderThreads_{2};
    Guarded<std::weak_ptr<ZentrovaConfigChangeDelegate>> configChangeDelegate_;
    // Gone with the settings: an announcement still waiting for the main loop then stays silent.
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
    // The processors, as the platform reported them when the settings were made.
    const std::int64_t maxThreads_ = std::max(1U, std::thread::hardware_concurrency());
};

}  // namespace ZentrovaSDK
