#pragma once

#include <array>
#include <optional>

#include "scanner/names.h"
#include "zentrova_sdk/zentrova_view.h"

namespace NSZentrova::scanner {

/// The looks and places of the close, flash and zoom buttons. What they do is the view's business.
class ZentrovaControlButtons {
public:
    /// Also the row of the button in the default column.
    enum class ButtonKind { close, flash, zoom };

    struct Config {
        bool visible = false;
        ButtonStyle style;
        std::optional<Bitmap> customIconOn;  ///< flash on, zoomed in, close
        std::optional<Bitmap> customIconOff;
    };

    struct State {
        Size viewSize;
        EdgeInsets safeArea;
        bool isFlashAvailable = false;
        bool isFlashOn = false;
        bool isZoomedIn = false;
    };

    void Configure(ButtonKind kind, Config config) { configs_.at(static_cast<std::size_t>(kind)) = std::move(config); }

    /// None for a button that is not shown.
    [[nodiscard]] std::optional<Rect> layoutButton(ButtonKind kind, const State& state) const;
    [[nodiscard]] std::optional<ButtonKind> ButtonAt(Point point, const State& state) const;
    void Draw(Canvas& canvas, const State& state) const;

private:
    [[nodiscard]] const Config& ConfigOf(ButtonKind kind) const { return configs_.at(static_cast<std::size_t>(kind)); }
    void DrawButton(Canvas& canvas, ButtonKind kind, const Rect& frame, bool on) const;

    std::array<Config, 3> configs_;
};

}  // namespace NSZentrova::scanner
