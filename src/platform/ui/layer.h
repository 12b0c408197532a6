// What a view shows, as plain values in view points. A Canvas turns them into pixels.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zentrova_sdk/main_loop.h"
#include "zentrova_sdk/types.h"

namespace NSZentrova::platform {

using ZentrovaSDK::Bitmap;
using ZentrovaSDK::Color;
using ZentrovaSDK::MainLoop;
using ZentrovaSDK::Point;
using ZentrovaSDK::Quad;
using ZentrovaSDK::Rect;
using ZentrovaSDK::Size;

/// A line of two points, or a closed polygon of more.
using Contour = std::vector<Point>;

inline Contour ToContour(const Quad& quad) { return {quad.begin(), quad.end()}; }

/// A square with a `radius` of half its side gives a circle.
Contour RoundedRect(const Rect& rect, double radius);

/// Contours are filled by the even-odd rule, so one within another is a hole, and then stroked with flat ends.
struct Shape {
    std::vector<Contour> contours;
    Color fill = Color::clear();
    Color stroke = Color::clear();
    double lineWidth = 0;
};

/// One line of text, clipped to a frame that is turned about its centre.
struct Label {
    enum class Alignment { kLeft, kCenter };

    std::string text;
    double fontSize = 0;  ///< the line hangs from the top of the frame
    Color color;
    Alignment alignment = Alignment::kCenter;
    Rect frame;
    double rotation = 0;  ///< radians, clockwise on screen
};

/// The stored pixels of a bitmap, stretched over a frame.
struct Picture {
    Bitmap bitmap;
    Rect frame;
    std::optional<Color> tint = std::nullopt;  ///< paints this colour through the bitmap's alpha instead
};

struct OpacityAnimation {
    double from = 1;
    double to = 1;
    MainLoop::Duration duration{};
    bool blinks = false;  ///< eases back and forth without end
    MainLoop::Time start = MainLoop::now();

    /// None once the animation is over.
    [[nodiscard]] std::optional<double> ValueAt(MainLoop::Time time) const;
};

/// Elements that fade together, bottom one first.
struct Layer {
    std::vector<std::variant<Shape, Label, Picture>> elements;
    double opacity = 1;  ///< while no animation runs
    std::optional<OpacityAnimation> animation = std::nullopt;

    [[nodiscard]] double OpacityAt(MainLoop::Time time) const;
};

/// The rectangle of the shape of `content`, centred on `area`, that just covers it or just fits into it.
Rect AspectFill(Size content, const Rect& area);
Rect AspectFit(Size content, const Rect& area);

}  // namespace NSZentrova::platform
