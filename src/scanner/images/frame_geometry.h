#pragma once

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// How a camera frame appears in a view: turned upright for the way the screen is held, then scaled to cover the view
/// and centred on it. "Image" coordinates are pixels of the frame as the sensor delivers it.
struct FrameGeometry {
    Size imageSize;
    Size containerSize;
    InterfaceOrientation orientation = InterfaceOrientation::kLandscapeRight;

    /// Clockwise, 0 to 3.
    [[nodiscard]] int QuarterTurns() const;
    [[nodiscard]] Size UprightSize() const;

    /// From image coordinates to those of the upright frame, and to those of the view.
    [[nodiscard]] Quad ToUpright(Quad quad) const;
    [[nodiscard]] Quad ToContainer(const Quad& quad) const;

    /// From percent of the view to percent of the image.
    [[nodiscard]] Rect RegionInImage(const Rect& region) const;

    /// The part of the upright frame that the view shows, at the frame's resolution.
    [[nodiscard]] std::optional<Bitmap> ViewCrop(const Bitmap& upright) const;
};

Bitmap UprightFrame(const PixelBuffer& frame, InterfaceOrientation orientation);

/// The rectangle that lies within `area` as `percent` lies within 100 x 100.
Rect PercentOf(const Rect& percent, const Rect& area);

}  // namespace NSZentrova::scanner
