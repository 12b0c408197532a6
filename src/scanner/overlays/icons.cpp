/*
 * Builds button icons as vector shapes from coordinates on a fixed grid. A design is chosen for
 * the icon, then its contours are scaled and moved into the requested frame, and come back as a
 * filled shape followed by a stroked one.
 */
#include "scanner/overlays/icons.h"

namespace NSZentrova::scanner {
namespace {

// Icons are designed in a square of this side.
constexpr double kGrid = 24;
// In grid units, so it grows with the icon: a frame 48 wide doubles it to 5.2.
constexpr double kStrokeWidth = 2.6;

struct Design {
    std::vector<Contour> filled;
    std::vector<Contour> stroked;
};

Design Magnifier(bool plus) {
    // A radius of 8 on a square of 16 makes the lens a circle. The two lines are the handle and
    // the bar of the minus, which the plus also needs.
    Design design{.stroked = {RoundedRect({2, 2, 16, 16}, 8), {{15.5, 15.5}, {22.5, 22.5}}, {{6, 10}, {14, 10}}}};
    if (plus) design.stroked.push_back({{10, 6}, {10, 14}});
    return design;
}

Design DesignOf(Icon icon) {
    const Contour bolt{{15, 0.5}, {4, 14}, {11, 14}, {9, 23.5}, {20, 10}, {13, 10}};
    const Contour falling{{3, 3}, {21, 21}};
    const Contour rising{{3, 21}, {21, 3}};
    switch (icon) {
        case Icon::kCross: return {.stroked = {falling, rising}};
        case Icon::kBolt: return {.filled = {bolt}};
        case Icon::kBoltSlashed: return {.filled = {bolt}, .stroked = {falling}};
        // Covers both magnifiers, which differ only in the upright bar.
        default: return Magnifier(icon == Icon::kMagnifierPlus);
    }
}

}  // namespace

std::vector<Shape> IconShapes(Icon icon, const Rect& frame, const Color& color) {
    // Only the width sets the scale, so the frame has to be square for the icon to fill it.
    const double scale = frame.width / kGrid;
    const auto placed = [&](std::vector<Contour> contours) {
        for (Contour& contour : contours)
            for (Point& point : contour) point = frame.origin() + point * scale;
        return contours;
    };
    const Design design = DesignOf(icon);
    // The stroke comes after the fill so that the slash lies over the bolt when the shapes are
    // drawn in order. Either shape may have no contours.
    return {{.contours = placed(design.filled), .fill = color},
            {.contours = placed(design.stroked), .stroke = color, .lineWidth = kStrokeWidth * scale}};
}

}  // namespace NSZentrova::scanner
