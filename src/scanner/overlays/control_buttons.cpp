/*
 * Places, hit-tests and paints the square buttons from their configuration and the state of the
 * view. Drawing and hit-testing both ask layoutButton for the frame, so a button that is not shown
 * cannot be hit either. No frame is stored, so both need the same state if touches are to match
 * what is on screen.
 */
#include "scanner/overlays/control_buttons.h"

#include <algorithm>

#include "scanner/overlays/icons.h"

namespace NSZentrova::scanner {
namespace {

using ButtonKind = ZentrovaControlButtons::ButtonKind;

// Later buttons are painted over earlier ones, and ButtonAt depends on the same order.
constexpr std::array kBottomToTop{ButtonKind::close, ButtonKind::flash, ButtonKind::zoom};
constexpr double kSmallestSide = 22;
constexpr double kColumnIndent = 12;
constexpr double kRowGap = 8;

Icon IconOf(ButtonKind kind, bool on) {
    switch (kind) {
        case ButtonKind::flash: return on ? Icon::kBolt : Icon::kBoltSlashed;
        case ButtonKind::zoom: return on ? Icon::kMagnifierMinus : Icon::kMagnifierPlus;
        default: return Icon::kCross;
    }
}

}  // namespace

std::optional<Rect> ZentrovaControlButtons::layoutButton(ButtonKind kind, const State& state) const {
    const Config& config = ConfigOf(kind);
    if (!config.visible || (kind == ButtonKind::flash && !state.isFlashAvailable)) return std::nullopt;

    EdgeInsets insets = state.safeArea;
    // In a view wider than it is tall, the side insets count neither for the default column nor
    // for the limits below.
    if (state.viewSize.height < state.viewSize.width) insets.left = insets.right = 0;
    // An icon of 24 with padding 8 gives a side of 40. An icon of 10 with padding 2 would give 14
    // and is raised to 22.
    const double side = std::max(kSmallestSide, config.style.iconSize + 2 * config.style.padding);
    // The row comes from the kind alone, so a hidden button leaves its row empty. With a side of
    // 40, zoom lies 2 * 48 = 96 below the top inset.
    const Point inColumn{insets.left + kColumnIndent, insets.top + (side + kRowGap) * static_cast<int>(kind)};
    const Point wanted = config.style.position.value_or(inColumn);
    // The right and bottom limits are applied last, so they win in a view too small for the
    // button. With no insets and a side of 40, a wanted x of 380 in a view 390 wide becomes 350.
    return Rect{std::min(state.viewSize.width - insets.right - side, std::max(insets.left, wanted.x)),
                std::min(state.viewSize.height - insets.bottom - side, std::max(insets.top, wanted.y)), side, side};
}

std::optional<ButtonKind> ZentrovaControlButtons::ButtonAt(Point point, const State& state) const {
    std::optional<ButtonKind> topmost;
    // The loop does not stop at the first hit: where buttons overlap, the last one hit is the one
    // painted on top.
    for (const ButtonKind kind : kBottomToTop)
        if (const auto frame = layoutButton(kind, state); frame && frame->contains(point)) topmost = kind;
    return topmost;
}

void ZentrovaControlButtons::Draw(Canvas& canvas, const State& state) const {
    for (const ButtonKind kind : kBottomToTop) {
        // The close button has no off state, so it takes its custom icon from `customIconOn`.
        const bool on = kind == ButtonKind::close || (kind == ButtonKind::flash ? state.isFlashOn : state.isZoomedIn);
        if (const auto frame = layoutButton(kind, state)) DrawButton(canvas, kind, *frame, on);
    }
}

void ZentrovaControlButtons::DrawButton(Canvas& canvas, ButtonKind kind, const Rect& frame, bool on) const {
    const Config& config = ConfigOf(kind);
    const ButtonStyle& style = config.style;
    canvas.Draw(Shape{.contours = {RoundedRect(frame, style.cornerRadius)}, .fill = style.backgroundColor});

    // The icon is centred: an icon of 10 in a button of 22 leaves 6 on each side. The lower bound
    // of 0 keeps it within the button when the icon size exceeds the side.
    const Rect iconFrame = frame.inset(std::max(0.0, (frame.width - style.iconSize) / 2));
    const std::optional<Bitmap>& custom = on ? config.customIconOn : config.customIconOff;
    // A custom icon missing for the current state falls through to the built-in one, even if the
    // other state has its own.
    if (style.useCustomIcon && custom) {
        const Bitmap icon = custom->fixOrientation();
        canvas.Draw(Picture{icon, AspectFit(icon.size(), iconFrame), style.tintColor});
        return;
    }
    for (const Shape& shape : IconShapes(IconOf(kind, on), iconFrame, style.tintColor.value_or(Color::white())))
        canvas.Draw(shape);
}

}  // namespace NSZentrova::scanner
