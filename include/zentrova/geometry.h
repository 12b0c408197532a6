// Geometry of the public interface. The origin is the top-left corner and y grows downwards.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace ZentrovaCore {

struct Point {
    double x = 0;
    double y = 0;

    [[nodiscard]] double length() const { return std::hypot(x, y); }

    friend bool operator==(Point, Point) = default;
    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Point operator*(Point a, double factor) { return {a.x * factor, a.y * factor}; }
};

/// The corners of a symbol as it is read: top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<Point, 4>;

struct Size {
    double width = 0;
    double height = 0;

    [[nodiscard]] constexpr bool isEmpty() const { return !(width > 0 && height > 0); }

    friend bool operator==(Size, Size) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    /// The region of interest that covers everything, in percent.
    static constexpr Rect fullScreen() { return {0, 0, 100, 100}; }

    static constexpr Rect ofSize(Size size) { return {0, 0, size.width, size.height}; }

    /// The rectangle with these opposite corners, in either order.
    static constexpr Rect between(Point a, Point b) {
        const Point low{std::min(a.x, b.x), std::min(a.y, b.y)};
        return {low.x, low.y, std::max(a.x, b.x) - low.x, std::max(a.y, b.y) - low.y};
    }

    /// The smallest upright rectangle that holds the four points.
    static constexpr Rect around(const Quad& quad) {
        const auto x = std::minmax({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const auto y = std::minmax({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        return between({x.first, y.first}, {x.second, y.second});
    }

    [[nodiscard]] constexpr Point origin() const { return {x, y}; }
    [[nodiscard]] constexpr Size size() const { return {width, height}; }
    [[nodiscard]] constexpr double maxX() const { return x + width; }
    [[nodiscard]] constexpr double maxY() const { return y + height; }
    [[nodiscard]] constexpr Point center() const { return {x + width / 2, y + height / 2}; }
    [[nodiscard]] constexpr Quad corners() const { return {{{x, y}, {maxX(), y}, {maxX(), maxY()}, {x, maxY()}}}; }

    /// The top and left edges belong to the rectangle, the other two do not.
    [[nodiscard]] constexpr bool contains(Point p) const {
        return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY();
    }

    /// The same area with a negative width or height folded into the origin.
    [[nodiscard]] constexpr Rect standardized() const {
        return {std::min(x, maxX()), std::min(y, maxY()), std::max(width, -width), std::max(height, -height)};
    }

    /// Every side moved inwards by `margin`, or outwards when it is negative.
    [[nodiscard]] constexpr Rect inset(double margin) const {
        return {x + margin, y + margin, width - 2 * margin, height - 2 * margin};
    }

    [[nodiscard]] constexpr bool isFullScreen() const { return *this == fullScreen(); }

    /// The part that lies within fullScreen(); empty when there is none.
    [[nodiscard]] constexpr Rect fullScreenIntersection() const {
        const Rect area = standardized();
        const Point low{std::max(area.x, 0.0), std::max(area.y, 0.0)};
        const Point high{std::min(area.maxX(), fullScreen().width), std::min(area.maxY(), fullScreen().height)};
        return low.x < high.x && low.y < high.y ? between(low, high) : Rect{};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ZentrovaCore
