/*
 * Holds back at most one tap: a second one close by within the window turns it into a double tap,
 * while a distant one, a tap that cannot be double, or the timer releases it as a single tap.
 */
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/dispatch/timer.h"
#include "zentrova_sdk/types.h"

namespace NSZentrova::platform {

/// Tells single taps from double taps. A tap that could begin a double tap is held back until it no longer can.
class TapRecognizer {
public:
    using Point = ZentrovaSDK::Point;

    TapRecognizer(std::function<void(Point)> onSingleTap, std::function<void()> onDoubleTap)
        : onSingleTap_(std::move(onSingleTap)), onDoubleTap_(std::move(onDoubleTap)) {}

    void Tap(Point point, bool mayBeDouble) {
        if (mayBeDouble && held_ && (point - *held_).length() <= kDoubleTapReach) {
            // The timer may still fire after this; it then finds no held tap and reports nothing.
            held_.reset();
            onDoubleTap_();
            return;
        }
        ReleaseHeldTap();
        if (!mayBeDouble) {
            onSingleTap_(point);
            return;
        }
        held_ = point;
        wait_.PostAfter(kDoubleTapWindow, [this] { ReleaseHeldTap(); });
    }

private:
    static constexpr std::chrono::milliseconds kDoubleTapWindow{300};
    static constexpr double kDoubleTapReach = 40;

    void ReleaseHeldTap() {
        wait_.Renew();
        // The held tap is cleared before the callback runs, so a callback that leads back here
        // cannot report it twice.
        if (const auto point = std::exchange(held_, std::nullopt)) onSingleTap_(*point);
    }

    std::function<void(Point)> onSingleTap_;
    std::function<void()> onDoubleTap_;
    std::optional<Point> held_;
    Lifetime wait_;
};

}  // namespace NSZentrova::platform
