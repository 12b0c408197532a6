/*
 * Maps points, regions and bitmaps between the sensor's pixels, the upright frame and the view.
 * The orientation becomes a number of clockwise quarter turns, on which the other conversions
 * build. Outlines go from sensor to upright to view, while a region of the view goes the opposite
 * way, back to the sensor's axes.
 */
#include "scanner/images/frame_geometry.h"

#include <array>
#include <cmath>

namespace NSZentrova::scanner {
namespace {

// Where `point` comes to lie when the picture of `size` that holds it is turned clockwise.
Point Turned(Point point, Size size, int quarterTurns) {
    // `size` is the size before the turn. One turn of a 1920 x 1080 picture takes its top left
    // corner (0, 0) to (1080, 0), the top right of the 1080 x 1920 result. The remainder lets a
    // full turn of 4 count as none.
    switch (quarterTurns % 4) {
        case 1: return {size.height - point.y, point.x};
        case 2: return {size.width - point.x, size.height - point.y};
        case 3: return {point.y, size.width - point.x};
        default: return point;
    }
}

}  // namespace

int FrameGeometry::QuarterTurns() const {
    switch (orientation) {
        case InterfaceOrientation::kPortrait: return 1;
        case InterfaceOrientation::kLandscapeLeft: return 2;
        case InterfaceOrientation::kPortraitUpsideDown: return 3;
        default: return 0;
    }
}

Size FrameGeometry::UprightSize() const {
    return QuarterTurns() % 2 == 0 ? imageSize : Size{imageSize.height, imageSize.width};
}

Quad FrameGeometry::ToUpright(Quad quad) const {
    for (Point& point : quad) point = Turned(point, imageSize, QuarterTurns());
    return quad;
}

Quad FrameGeometry::ToContainer(const Quad& quad) const {
    const Rect shown = AspectFill(UprightSize(), Rect::ofSize(containerSize));
    Quad mapped = ToUpright(quad);
    // One factor serves both axes, since covering the view keeps the proportions. The origin is
    // negative on the axis where the frame overhangs the view.
    for (Point& point : mapped) point = shown.origin() + point * (shown.width / UprightSize().width);
    return mapped;
}

Rect FrameGeometry::RegionInImage(const Rect& region) const {
    // Fitting the view's proportions into the frame is the inverse of covering the view with the
    // frame, so this is the part that can be seen.
    const Rect visible = AspectFit(containerSize, Rect::ofSize(UprightSize()));
    Quad corners = PercentOf(region, visible).corners();
    for (Point& corner : corners) {
        // The remaining turns to a full circle undo the upright turn, so the size to turn from is
        // the upright one.
        const Point pixel = Turned(corner, UprightSize(), 4 - QuarterTurns());
        corner = Point{pixel.x / imageSize.width, pixel.y / imageSize.height} * 100;
    }
    // Turning changes which corner is the top left, so the region is rebuilt as the box around all
    // four.
    return Rect::around(corners).fullScreenIntersection();
}

std::optional<Bitmap> FrameGeometry::ViewCrop(const Bitmap& upright) const {
    if (containerSize.isEmpty()) return std::nullopt;
    const Rect visible = AspectFit(containerSize, Rect::ofSize(upright.size()));
    const Size size{std::round(visible.width), std::round(visible.height)};
    if (size == upright.size()) return upright;
    Canvas canvas(size);
    // The frame is shifted so that the visible part starts at the canvas origin. For a 1080 x 1920
    // frame in a square view, the part is 1080 x 1080 at y = 420, and the frame is drawn at y =
    // -420.
    canvas.Draw(Picture{upright,
                        {-std::round(visible.x), -std::round(visible.y), upright.size().width, upright.size().height}});
    return std::move(canvas).Finish();
}

Bitmap UprightFrame(const PixelBuffer& frame, InterfaceOrientation orientation) {
    using enum Bitmap::Orientation;
    // The position in this array is the number of clockwise turns, so the order must agree with
    // QuarterTurns().
    constexpr std::array kByQuarterTurns{kUp, kRight, kDown, kLeft};
    const int quarterTurns = FrameGeometry{.orientation = orientation}.QuarterTurns();
    return frame.toBitmap().withOrientation(kByQuarterTurns.at(quarterTurns)).fixOrientation();
}

Rect PercentOf(const Rect& percent, const Rect& area) {
    const double unitX = area.width / 100;
    const double unitY = area.height / 100;
    return {area.x + percent.x * unitX, area.y + percent.y * unitY, percent.width * unitX, percent.height * unitY};
}

}  // namespace NSZentrova::scanner
