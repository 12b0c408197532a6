#pragma once

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Tells whoever is holding the camera that the scan cannot succeed.
class NoActiveDecodersOverlay {
public:
    /// Nothing changes for settings without a decoder configuration.
    void updateVisibility(const ZentrovaConfig& settings) {
        if (const auto config = settings.decoderConfig()) hidden_ = !config->getEnabledDecoders().empty();
    }

    void Hide() { hidden_ = true; }

    void Draw(Canvas& canvas, Size viewSize) const {
        constexpr double kFontSize = 17;
        constexpr double kLineHeight = 22;
        if (hidden_) return;
        canvas.Draw(
            Shape{.contours = {ToContour(Rect::ofSize(viewSize).corners())}, .fill = Color::black().withAlpha(0.3)});
        canvas.Draw(Label{.text = "\u26A0\uFE0F No active barcode types. \u26A0\uFE0F",
                          .fontSize = kFontSize,
                          .color = Color::white(),
                          .frame = {0, (viewSize.height - kLineHeight) / 2, viewSize.width, kLineHeight}});
    }

private:
    bool hidden_ = true;
};

}  // namespace NSZentrova::scanner
