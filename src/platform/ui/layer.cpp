/*
 * Works out numbers for drawing without drawing anything: the points of a rounded outline, a
 * layer's opacity at a given time, and frames that keep the proportions of their content.
 */
#include "platform/ui/layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NSZentrova::platform {
namespace {

Rect ScaledAboutCenter(Size content, double scale, const Rect& area) {
    const Point half = Point{content.width, content.height} * (scale / 2);
    return Rect::between(area.center() - half, area.center() + half);
}

}  // namespace

Contour RoundedRect(const Rect& rect, double radius) {
    constexpr int kStepsPerCorner = 8;
    radius = std::max(0.0, std::min({radius, rect.width / 2, rect.height / 2}));
    Contour contour;
    double quarterTurns = 2;  // the top-left arc begins pointing left
    for (const Point center : rect.inset(radius).corners()) {
        for (int step = 0; step <= kStepsPerCorner; ++step) {
            const double angle = (quarterTurns + static_cast<double>(step) / kStepsPerCorner) * std::numbers::pi / 2;
            contour.push_back(center + Point{std::cos(angle), std::sin(angle)} * radius);
        }
        ++quarterTurns;
    }
    return contour;
}

std::optional<double> OpacityAnimation::ValueAt(MainLoop::Time time) const {
    const double progress = std::chrono::duration<double>(time - start) / duration;
    // Progress 0 gives `from`, 1 gives `to` and 2 gives `from` again, so a full blink takes twice
    // the duration.
    if (blinks) return std::lerp(from, to, (1 - std::cos(progress * std::numbers::pi)) / 2);
    if (progress >= 1) return std::nullopt;
    return std::lerp(from, to, progress);
}

double Layer::OpacityAt(MainLoop::Time time) const {
    // Once a fade is over this is `opacity`, not the animation's `to`; if the two differ, the
    // layer jumps at the end.
    return animation ? animation->ValueAt(time).value_or(opacity) : opacity;
}

// Content of 100 by 50 in an area of 200 by 200 has the ratios 2 and 4: filling takes 4, fitting
// takes 2. Neither side of the content may be zero.
Rect AspectFill(Size content, const Rect& area) {
    return ScaledAboutCenter(content, std::max(area.width / content.width, area.height / content.height), area);
}

Rect AspectFit(Size content, const Rect& area) {
    return ScaledAboutCenter(content, std::min(area.width / content.width, area.height / content.height), area);
}

}  // namespace NSZentrova::platform
