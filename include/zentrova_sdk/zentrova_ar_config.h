#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zentrova/export.h"
#include "zentrova_sdk/delegates.h"
#include "zentrova_sdk/types.h"

namespace ZentrovaSDK {

enum class ZentrovaARMode {
    off,
    manualSelect,  ///< results are selected by tapping them
    autoSelect,    ///< results start selected, and taps toggle them
    passive,       ///< results start selected, and taps are ignored
};

enum class ZentrovaAROverlayRefresh { rate60Hz, rate30Hz };

enum class ZentrovaARLocationType { none, polygon, boundingBox };

enum class ZentrovaARHeaderShowMode { never, always, selectedOnly };

/// The case of an enumeration above that a stored number stands for; none for a number that is no case of it.
template <class Enumeration>
constexpr std::optional<Enumeration> fromRawValue(std::int64_t value);

namespace detail {
template <class Enumeration, Enumeration kLast>
constexpr std::optional<Enumeration> CaseNumbered(std::int64_t value) {
    if (value < 0 || value > static_cast<std::int64_t>(kLast)) return std::nullopt;
    return static_cast<Enumeration>(value);
}
}  // namespace detail

template <>
constexpr std::optional<ZentrovaARMode> fromRawValue(std::int64_t value) {
    return detail::CaseNumbered<ZentrovaARMode, ZentrovaARMode::passive>(value);
}
template <>
constexpr std::optional<ZentrovaAROverlayRefresh> fromRawValue(std::int64_t value) {
    return detail::CaseNumbered<ZentrovaAROverlayRefresh, ZentrovaAROverlayRefresh::rate30Hz>(value);
}
template <>
constexpr std::optional<ZentrovaARLocationType> fromRawValue(std::int64_t value) {
    return detail::CaseNumbered<ZentrovaARLocationType, ZentrovaARLocationType::boundingBox>(value);
}
template <>
constexpr std::optional<ZentrovaARHeaderShowMode> fromRawValue(std::int64_t value) {
    return detail::CaseNumbered<ZentrovaARHeaderShowMode, ZentrovaARHeaderShowMode::selectedOnly>(value);
}

struct ZentrovaARConfigDefaults {
    static constexpr Color kSelectedLocationColor{0.31, 0.78, 0.47};
    static constexpr Color kNonSelectedLocationColor{0.8, 1 / 255.0, 25 / 255.0};
};

/// The settings of the mode in which results are outlined on the preview and followed as the camera moves. Make it
/// with std::make_shared. Any thread may use it.
class ZENTROVA_API ZentrovaARConfig : public std::enable_shared_from_this<ZentrovaARConfig> {
public:
    /// Takes effect only while ZentrovaConfig::closeSessionOnResultEnabled is off.
    [[nodiscard]] ZentrovaARMode arMode() const { return arMode_.get(); }
    void setArMode(ZentrovaARMode value);

    /// For how long a result stays on screen after it was last seen.
    [[nodiscard]] std::int64_t resultDisappearanceDelayMs() const { return resultDisappearanceDelayMs_.get(); }
    void setResultDisappearanceDelayMs(std::int64_t value) { resultDisappearanceDelayMs_.set(std::move(value)); }

    /// The share of the way to a moved symbol that its outline covers in 1/30 s, kept within 0.1 to 1.
    [[nodiscard]] float locationTransitionSpeed() const { return locationTransitionSpeed_.get(); }
    void setLocationTransitionSpeed(float value);

    /// Takes effect when scanning next starts.
    [[nodiscard]] ZentrovaAROverlayRefresh overlayRefresh() const { return overlayRefresh_.get(); }
    void setOverlayRefresh(ZentrovaAROverlayRefresh value) { overlayRefresh_.set(value); }

    [[nodiscard]] Color selectedLocationColor() const { return selectedLocationColor_.get(); }
    void setSelectedLocationColor(Color value) { selectedLocationColor_.set(value); }

    [[nodiscard]] Color nonSelectedLocationColor() const { return nonSelectedLocationColor_.get(); }
    void setNonSelectedLocationColor(Color value) { nonSelectedLocationColor_.set(value); }

    [[nodiscard]] float selectedLocationLineWidth() const { return selectedLocationLineWidth_.get(); }
    void setSelectedLocationLineWidth(float value) { selectedLocationLineWidth_.set(value); }

    [[nodiscard]] float nonSelectedLocationLineWidth() const { return nonSelectedLocationLineWidth_.get(); }
    void setNonSelectedLocationLineWidth(float value) { nonSelectedLocationLineWidth_.set(value); }

    [[nodiscard]] ZentrovaARLocationType locationType() const { return locationType_.get(); }
    void setLocationType(ZentrovaARLocationType value) { locationType_.set(value); }

    [[nodiscard]] bool doubleTapToFreezeEnabled() const { return doubleTapToFreezeEnabled_.get(); }
    void setDoubleTapToFreezeEnabled(bool value) { doubleTapToFreezeEnabled_.set(value); }

    /// This and the next replace the ZentrovaConfig settings of the same names when AR mode begins.
    [[nodiscard]] bool imageResultEnabled() const { return imageResultEnabled_.get(); }
    void setImageResultEnabled(bool value) { imageResultEnabled_.set(value); }

    [[nodiscard]] bool barcodeThumbnailOnResult() const { return barcodeThumbnailOnResult_.get(); }
    void setBarcodeThumbnailOnResult(bool value) { barcodeThumbnailOnResult_.set(value); }

    /// Scanning ends once this many results are selected; 0 for no limit.
    [[nodiscard]] std::int64_t resultLimit() const { return resultLimit_.get(); }
    void setResultLimit(std::int64_t value) { resultLimit_.set(std::move(value)); }

    /// With manual selection, the limit starts a new round instead.
    [[nodiscard]] bool continueScanningOnLimit() const { return continueScanningOnLimit_.get(); }
    void setContinueScanningOnLimit(bool value) { continueScanningOnLimit_.set(value); }

    /// Reports the selection once, at the limit or when scanning stops, instead of at each change.
    [[nodiscard]] bool emitResultsAtSessionEndOnly() const { return emitResultsAtSessionEndOnly_.get(); }
    void setEmitResultsAtSessionEndOnly(bool value) { emitResultsAtSessionEndOnly_.set(value); }

    /// The header is the band above a location that shows its text. Its measures are in points.
    [[nodiscard]] float headerHeight() const { return headerHeight_.get(); }
    void setHeaderHeight(float value) { headerHeight_.set(value); }

    [[nodiscard]] ZentrovaARHeaderShowMode headerShowMode() const { return headerShowMode_.get(); }
    void setHeaderShowMode(ZentrovaARHeaderShowMode value) { headerShowMode_.set(value); }

    [[nodiscard]] float headerMaxTextHeight() const { return headerMaxTextHeight_.get(); }
    void setHeaderMaxTextHeight(float value) { headerMaxTextHeight_.set(value); }

    [[nodiscard]] float headerMinTextHeight() const { return headerMinTextHeight_.get(); }
    void setHeaderMinTextHeight(float value) { headerMinTextHeight_.set(value); }

    [[nodiscard]] Color headerTextColorSelected() const { return headerTextColorSelected_.get(); }
    void setHeaderTextColorSelected(Color value) { headerTextColorSelected_.set(value); }

    [[nodiscard]] Color headerTextColorNonSelected() const { return headerTextColorNonSelected_.get(); }
    void setHeaderTextColorNonSelected(Color value) { headerTextColorNonSelected_.set(value); }

    [[nodiscard]] float headerHorizontalTextMargin() const { return headerHorizontalTextMargin_.get(); }
    void setHeaderHorizontalTextMargin(float value) { headerHorizontalTextMargin_.set(value); }

    [[nodiscard]] float headerVerticalTextMargin() const { return headerVerticalTextMargin_.get(); }
    void setHeaderVerticalTextMargin(float value) { headerVerticalTextMargin_.set(value); }

    /// [barcode_text], [barcode_type] and [key] for any extra are replaced by their values. A token without a value
    /// disappears along with a "Label: " in front of it.
    [[nodiscard]] std::string headerTextFormat() const { return headerTextFormat_.get(); }
    void setHeaderTextFormat(std::string value) { headerTextFormat_.set(std::move(value)); }

    [[nodiscard]] std::weak_ptr<ZentrovaConfigChangeDelegate> configChangeDelegate() const {
        return configChangeDelegate_.get();
    }
    void setConfigChangeDelegate(std::weak_ptr<ZentrovaConfigChangeDelegate> value) {
        configChangeDelegate_.set(std::move(value));
    }

private:
    Guarded<ZentrovaARMode> arMode_{ZentrovaARMode::off};
    Guarded<std::int64_t> resultDisappearanceDelayMs_{800};
    Guarded<float> locationTransitionSpeed_{0.3F};
    Guarded<ZentrovaAROverlayRefresh> overlayRefresh_{ZentrovaAROverlayRefresh::rate60Hz};
    Guarded<Color> selectedLocationColor_{ZentrovaARConfigDefaults::kSelectedLocationColor};
    Guarded<Color> nonSelectedLocationColor_{ZentrovaARConfigDefaults::kNonSelectedLocationColor};
    Guarded<float> selectedLocationLineWidth_{2};
    Guarded<float> nonSelectedLocationLineWidth_{2};
    Guarded<ZentrovaARLocationType> locationType_{ZentrovaARLocationType::boundingBox};
    Guarded<bool> doubleTapToFreezeEnabled_{true};
    Guarded<bool> imageResultEnabled_{false};
    Guarded<bool> barcodeThumbnailOnResult_{false};
    Guarded<std::int64_t> resultLimit_{0};
    Guarded<bool> continueScanningOnLimit_{false};
    Guarded<bool> emitResultsAtSessionEndOnly_{false};
    Guarded<float> headerHeight_{19};
    Guarded<ZentrovaARHeaderShowMode> headerShowMode_{ZentrovaARHeaderShowMode::selectedOnly};
    Guarded<float> headerMaxTextHeight_{20};
    Guarded<float> headerMinTextHeight_{7};
    Guarded<Color> headerTextColorSelected_{Color::black()};
    Guarded<Color> headerTextColorNonSelected_{Color::white()};
    Guarded<float> headerHorizontalTextMargin_{5};
    Guarded<float> headerVerticalTextMargin_{3};
    Guarded<std::string> headerTextFormat_{"[barcode_text]"};
    Guarded<std::weak_ptr<ZentrovaConfigChangeDelegate>> configChangeDelegate_;
    // Gone with the settings: an announcement still waiting for the main loop then stays silent.
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

}  // namespace ZentrovaSDK
