/*
 * Paints the region of interest over the preview from back to front: the shade, the border, then
 * the scanning line. The region is held as percent of the view and converted at each draw, so it
 * follows changes of size. The line is added while decoding is active or when the settings always
 * want it, and its direction depends on how the screen is held.
 */
#include "scanner/overlays/roi_view.h"

#include "scanner/images/frame_geometry.h"

namespace NSZentrova::scanner {
namespace {

// Values of the custom option "single_line_scan", in the frame as the sensor delivers it.
constexpr int kHorizontalLine = 1;
constexpr int kVerticalLine = 2;

// Any value other than 1 and 2 gives a steady line.
std::optional<MainLoop::Duration> BlinkDuration(std::int64_t animation) {
    if (animation == 1) return 500ms;
    if (animation == 2) return 250ms;
    return std::nullopt;
}

}  // namespace

void ZentrovaRoiView::Draw(Canvas& canvas, Size viewSize, const ZentrovaConfig& settings) const {
    if (!settings.regionOfInterestVisible()) return;
    const Rect bounds = Rect::ofSize(viewSize);
    // A region of 10, 20, 80, 60 percent in a view of 400 x 800 becomes x 40, y 160, width 320,
    // height 480.
    const Rect region = PercentOf(settings.getRegionOfInterest().standardized(), bounds);
    const double lineWidth = settings.roiLineWidth();

    // The border is centred on the region's edge, so half its width lies inside. The hole is
    // smaller by that half, which lets the shade end at the border's inner edge.
    const Rect hole = region.inset(lineWidth / 2);
    canvas.Draw(Shape{.contours = {ToContour(bounds.corners()), ToContour(hole.corners())},
                      .fill = settings.roiOverlayBackgroundColor()});
    canvas.Draw(
        Shape{.contours = {ToContour(region.corners())}, .stroke = settings.roiLineColor(), .lineWidth = lineWidth});
    if (decoderActive_ || settings.scanningIndicatorAlwaysVisible()) drawScanningIndicator(canvas, region, settings);
}

void ZentrovaRoiView::drawScanningIndicator(Canvas& canvas, const Rect& region, const ZentrovaConfig& settings) const {
    const auto config = settings.decoderConfig();
    // Settings without a decoder configuration count as 0, which draws no line.
    const int direction = config ? config->getcustomOption("single_line_scan") : 0;
    if (direction != kHorizontalLine && direction != kVerticalLine) return;

    // An odd number of quarter turns swaps the sensor's axes with those of the screen.
    const bool portrait = FrameGeometry{.orientation = Application::interfaceOrientation()}.QuarterTurns() % 2 == 1;
    // The direction is flipped in portrait: a line that is horizontal for the sensor appears
    // vertical there, and the other way round. `reach` is half the line, measured from the centre
    // of the region.
    const Point reach =
        (direction == kHorizontalLine) != portrait ? Point{region.width / 2, 0} : Point{0, region.height / 2};
    Layer line{{Shape{.contours = {{region.center() - reach, region.center() + reach}},
                      .stroke = settings.scanningIndicatorColor(),
                      .lineWidth = settings.scanningIndicatorWidth()}}};
    if (const auto duration = BlinkDuration(settings.scanningIndicatorAnimation()))
        line.animation = {.from = 0, .to = 1, .duration = *duration, .blinks = true, .start = blinkStart_};
    canvas.Draw(line);
}

}  // namespace NSZentrova::scanner
