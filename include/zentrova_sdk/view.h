#pragma once

#include <functional>
#include <memory>
#include <string>

#include "zentrova/export.h"
#include "zentrova_sdk/types.h"

namespace ZentrovaSDK {

/// Something that draws itself to pixels and takes gestures. A Window can show it, or an application can put the
/// pixels into a toolkit of its own. One point is one pixel. Main thread only.
class ZENTROVA_API View {
public:
    enum class PinchPhase { kBegan, kChanged, kEnded };

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    [[nodiscard]] virtual Size size() const = 0;
    virtual void setSize(Size size) = 0;

    /// The view as it looks just now, in BGRA.
    [[nodiscard]] virtual Bitmap render() const = 0;

    /// Each tap of a double tap is passed on its own.
    virtual void tap(Point point) = 0;

    /// `scale` is the distance between the fingers relative to when the pinch began.
    virtual void pinch(PinchPhase phase, double scale) = 0;
};

/// A desktop window that shows a view while the main loop runs. A click is a tap and the wheel is a pinch.
class ZENTROVA_API Window {
public:
    /// The view must outlive the window. Throws std::runtime_error when there is no display.
    Window(const std::string& title, View& view, std::function<void()> onClose);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ZentrovaSDK
