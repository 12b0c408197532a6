// Points and quadrilaterals. Unless a function says otherwise they are in pixels: x to the right, y down, and the
// value of a pixel lies at its integer coordinates.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace NSZentrova {

inline constexpr float kPi = std::numbers::pi_v<float>;

// A position or a direction. Arithmetic and comparison concern x and y only.
struct ZVPoint {
    float x = 0;
    float y = 0;
    float weight = 0;    // for weighted fits
    bool valid = false;  // set by searches that keep their failures in place
};

constexpr ZVPoint operator+(ZVPoint a, ZVPoint b) { return {a.x + b.x, a.y + b.y}; }
constexpr ZVPoint operator-(ZVPoint a, ZVPoint b) { return {a.x - b.x, a.y - b.y}; }
constexpr ZVPoint operator-(ZVPoint a) { return {-a.x, -a.y}; }
constexpr ZVPoint operator*(ZVPoint a, float factor) { return {a.x * factor, a.y * factor}; }
constexpr ZVPoint operator*(float factor, ZVPoint a) { return a * factor; }
constexpr ZVPoint operator/(ZVPoint a, float divisor) { return {a.x / divisor, a.y / divisor}; }
constexpr bool operator==(ZVPoint a, ZVPoint b) { return a.x == b.x && a.y == b.y; }

// These keep `weight` and `valid`.
constexpr ZVPoint& operator+=(ZVPoint& a, ZVPoint b) { return a = {a.x + b.x, a.y + b.y, a.weight, a.valid}; }
constexpr ZVPoint& operator-=(ZVPoint& a, ZVPoint b) { return a += -b; }
constexpr ZVPoint& operator*=(ZVPoint& a, float factor) { return a = {a.x * factor, a.y * factor, a.weight, a.valid}; }

constexpr float Dot(ZVPoint a, ZVPoint b) { return a.x * b.x + a.y * b.y; }
// Positive when b points clockwise of a on the image.
constexpr float Cross(ZVPoint a, ZVPoint b) { return a.x * b.y - a.y * b.x; }
// A quarter turn clockwise on the image: right becomes down.
constexpr ZVPoint Perpendicular(ZVPoint a) { return {-a.y, a.x}; }
constexpr ZVPoint Lerp(ZVPoint a, ZVPoint b, float t) { return a + (b - a) * t; }

inline float Length(ZVPoint a) { return std::sqrt(Dot(a, a)); }
// The null vector stays null.
inline ZVPoint Normalized(ZVPoint a) {
    const float length = Length(a);
    return length > 0 ? a / length : ZVPoint{};
}
// Radians clockwise from the x axis on the image, and back to a unit vector.
inline float AngleOf(ZVPoint a) { return std::atan2(a.y, a.x); }
inline ZVPoint Direction(float radians) { return {std::cos(radians), std::sin(radians)}; }
inline bool IsFinite(ZVPoint a) { return std::isfinite(a.x) && std::isfinite(a.y); }

struct ZVPointInt {
    int x = 0;
    int y = 0;

    friend constexpr ZVPointInt operator+(ZVPointInt a, ZVPointInt b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr ZVPointInt operator-(ZVPointInt a, ZVPointInt b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr ZVPointInt operator*(ZVPointInt a, int factor) { return {a.x * factor, a.y * factor}; }
    friend constexpr bool operator==(ZVPointInt, ZVPointInt) = default;
};

constexpr ZVPoint ToPoint(ZVPointInt a) { return {static_cast<float>(a.x), static_cast<float>(a.y)}; }

// Truncates toward zero. A value from a degenerate fit (huge or NaN) gives a large int, not undefined behaviour.
constexpr int Truncate(float value) {
    constexpr float kLimit = 1 << 24;
    return static_cast<int>(value > -kLimit ? (value < kLimit ? value : kLimit) : -kLimit);
}
// Rounds halves away from zero, as safely as Truncate.
constexpr int Round(float value) { return Truncate(value + (value < 0 ? -0.5f : 0.5f)); }
constexpr ZVPointInt Truncate(ZVPoint a) { return {Truncate(a.x), Truncate(a.y)}; }
constexpr ZVPointInt Round(ZVPoint a) { return {Round(a.x), Round(a.y)}; }

// Four corners in order around the outline.
struct ZVQuad {
    std::array<ZVPoint, 4> corners{};

    constexpr ZVQuad() = default;
    constexpr ZVQuad(ZVPoint a, ZVPoint b, ZVPoint c, ZVPoint d) : corners{a, b, c, d} {}

    constexpr ZVPoint& operator[](std::size_t i) { return corners[i]; }
    constexpr const ZVPoint& operator[](std::size_t i) const { return corners[i]; }
    constexpr auto begin() { return corners.begin(); }
    constexpr auto end() { return corners.end(); }
    constexpr auto begin() const { return corners.begin(); }
    constexpr auto end() const { return corners.end(); }
    constexpr ZVPoint Centre() const { return (corners[0] + corners[1] + corners[2] + corners[3]) / 4; }
    // From the middle of the side 3-0 to the middle of the side 1-2: across the bars of a region.
    constexpr ZVPoint Across() const { return (corners[1] + corners[2] - corners[0] - corners[3]) / 2; }
    // From the middle of the side 0-1 to the middle of the side 3-2: along the bars of a region.
    constexpr ZVPoint Down() const { return (corners[2] + corners[3] - corners[0] - corners[1]) / 2; }

    friend constexpr bool operator==(const ZVQuad&, const ZVQuad&) = default;
};

constexpr ZVQuad operator*(const ZVQuad& q, float factor) {
    return {q[0] * factor, q[1] * factor, q[2] * factor, q[3] * factor};
}
constexpr ZVQuad operator+(const ZVQuad& q, ZVPoint shift) {
    return {q[0] + shift, q[1] + shift, q[2] + shift, q[3] + shift};
}

// An upright rectangle.
struct ZVRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr ZVPoint Min() const { return {x, y}; }
    constexpr ZVPoint Max() const { return {x + width, y + height}; }
    constexpr bool Contains(ZVPoint p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // Clockwise from the top left.
    constexpr ZVQuad Corners() const { return {Min(), {x + width, y}, Max(), {x, y + height}}; }

    friend constexpr bool operator==(const ZVRect&, const ZVRect&) = default;
};

// An upright rectangle of whole pixels; the last column is x + width - 1.
struct ZVRectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr bool Empty() const { return width <= 0 || height <= 0; }

    friend constexpr bool operator==(const ZVRectInt&, const ZVRectInt&) = default;
};

constexpr ZVRect ToRect(ZVRectInt r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
            static_cast<float>(r.height)};
}

}  // namespace NSZentrova
