/*
 * Turns a tracked result into a layer of an outline, a coloured band along one edge, and a line of
 * text on that band. makeARLocationLayer() leads: it chooses the edge, moves it outwards to become
 * the band's middle line, and has the text shrunk or shortened to the band's length.
 * renderAROverlayImage() draws the same layers into a copy of a picture, so the result image and
 * the live overlay share one look. Lengths from the settings are multiplied by the scale before
 * they meet coordinates.
 */
#include "scanner/ar/ar_layers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scanner/ar/header_text.h"
#include "scanner/overlays/locations_view.h"

namespace NSZentrova::scanner {
namespace {

using std::numbers::pi;

constexpr double kSquareTolerance = 0.2;
constexpr double kFontStep = 0.5;
constexpr std::size_t kFewestCharactersKept = 3;
constexpr std::size_t kMostCharactersKept = 200;  // far more than a header can show; spares measuring a long payload
constexpr double kTextLift = 0.05;                // of the band's height; text looks low when centred by its size

double Length(const Edge& edge) { return (edge.to - edge.from).length(); }
double Direction(const Edge& edge) { return std::atan2(edge.to.y - edge.from.y, edge.to.x - edge.from.x); }

// Clockwise on screen, from pointing right.
double FavouredDirection(InterfaceOrientation orientation) {
    switch (orientation) {
        case InterfaceOrientation::kLandscapeLeft: return pi / 2;
        case InterfaceOrientation::kLandscapeRight: return -pi / 2;
        case InterfaceOrientation::kPortraitUpsideDown: return pi;
        default: return 0;
    }
}

// The longest beginning of `text` that fits with an ellipsis, or all of it when none does.
std::string Shortened(const std::string& text, double fontSize, double width) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < text.size() && cuts.size() <= kMostCharactersKept; ++i)
        if ((text[i] & 0xC0) != 0x80) cuts.push_back(i);  // not within a UTF-8 sequence
    // cuts[n] is the byte offset after n characters, and cuts[0] is the empty beginning. A text of
    // three characters therefore has no cut that keeps three, and stays whole.
    if (cuts.size() <= kFewestCharactersKept) return text;

    const auto cutAt = [&](std::size_t cut) { return text.substr(0, cut) + "..."; };
    const auto shortest = cuts.begin() + kFewestCharactersKept;
    // A binary search, which relies on a longer beginning never being narrower; it measures about
    // eight texts instead of up to two hundred.
    const auto tooWide = std::partition_point(
        shortest, cuts.end(), [&](std::size_t cut) { return TextWidth(cutAt(cut), fontSize) <= width; });
    return tooWide == shortest ? text : cutAt(*(tooWide - 1));
}

// Shrinks the font in steps, down to the smallest, and shortens the text if that is not enough.
void FitText(Label& label, double smallestFont) {
    const double width = label.frame.width;
    // Width is taken to grow in proportion to the font size, so one measurement serves for all
    // sizes.
    const double widthPerPoint = TextWidth(label.text, label.fontSize) / label.fontSize;
    if (widthPerPoint * label.fontSize <= width) return;

    const double target = std::max(smallestFont, width / widthPerPoint);
    // The number of steps is rounded up so that the text fits: from 14 to a target of 12.7 is 2.6
    // steps, so three are taken and the font becomes 12.5.
    if (target < label.fontSize) label.fontSize -= std::ceil((label.fontSize - target) / kFontStep) * kFontStep;
    if (widthPerPoint * label.fontSize <= width) return;

    label.text = Shortened(label.text, label.fontSize, width);
    // If the text came back whole and is still too wide, the frame now clips only its end, not
    // both sides.
    label.alignment = Label::Alignment::kLeft;
}

bool HasHeader(const ResultCacheItem& item, const ZentrovaARConfig& settings) {
    const ZentrovaARHeaderShowMode mode = settings.headerShowMode();
    return settings.headerHeight() > 0 && (mode == ZentrovaARHeaderShowMode::always ||
                                           (mode == ZentrovaARHeaderShowMode::selectedOnly && item.selected()));
}

// The middle line of a band that stands on `edge` and is flush with the outer corners of the outline.
Edge BandOn(const Edge& edge, double height, double outlineWidth) {
    // The direction as a unit vector. An edge without length gives zero instead of a division by
    // zero, and the band shrinks to a point.
    const Point along = Length(edge) > 0 ? (edge.to - edge.from) * (1 / Length(edge)) : Point{};
    // A quarter turn to the left of the edge, which is outwards when the corners run clockwise on
    // screen. An edge from (0, 0) to (100, 0) with height 20 and outline 4 gives a line from (-2,
    // -10) to (102, -10).
    const Point lift = Point{along.y, -along.x} * (height / 2);
    const Point overhang = along * (outlineWidth / 2);
    return {edge.from - overhang + lift, edge.to + overhang + lift};
}

Label HeaderLabel(const ResultCacheItem& item, const Edge& band, const ZentrovaARConfig& settings, double scale) {
    const double height = settings.headerHeight() * scale;
    const double width = std::max(0.0, Length(band) - 2 * settings.headerHorizontalTextMargin() * scale);
    const double smallestFont = settings.headerMinTextHeight() * scale;
    // The smallest font wins over the room, and the largest wins over both. With height 30,
    // margins of 4 and a largest font of 18, the room is 22 and the font 18.
    const double roomForFont = height - 2 * settings.headerVerticalTextMargin() * scale;
    Label label{.text = formatHeaderText(item.zvResult, settings.headerTextFormat()),
                .fontSize = std::min(settings.headerMaxTextHeight() * scale, std::max(smallestFont, roomForFont)),
                .color = item.selected() ? settings.headerTextColorSelected() : settings.headerTextColorNonSelected(),
                .frame = {0, 0, width, height},
                .rotation = Direction(band)};
    // Needs only the frame's width. The position is set afterwards, because it depends on the font
    // size that this settles on.
    FitText(label, smallestFont);

    // Down the screen, before the text is turned about its centre: across a level band, and partly along a steep one.
    const Point down{0, (height - label.fontSize) / 2 - kTextLift * height};
    const Point center = (band.from + band.to) * 0.5 + down;
    label.frame = {center.x - width / 2, center.y - height / 2, width, height};
    return label;
}

}  // namespace

Edge arTopEdge(const Quad& corners, InterfaceOrientation orientation) {
    const std::array<Edge, 4> edges{
        {{corners[0], corners[1]}, {corners[1], corners[2]}, {corners[2], corners[3]}, {corners[3], corners[0]}}};
    const double even = Length(edges[0]) + Length(edges[2]);
    const double odd = Length(edges[1]) + Length(edges[3]);
    // Pairs of opposite edges are compared, so perspective evens out. Sums of 200 and 180 differ
    // by 20, less than 0.2 * 180 = 36, and count as a square.
    if (std::abs(even - odd) < kSquareTolerance * odd) {
        return std::ranges::min(edges, {}, [orientation](const Edge& edge) {
            // The remainder wraps the difference into -pi to pi, so directions just either side of
            // pi count as close.
            return std::abs(std::remainder(Direction(edge) - FavouredDirection(orientation), 2 * pi));
        });
    }
    const Edge& first = edges[odd >= even ? 1 : 0];
    const Edge& opposite = edges[odd >= even ? 3 : 2];
    // Comparing the sums of y compares the midpoints; the smaller one is higher on screen.
    return first.from.y + first.to.y < opposite.from.y + opposite.to.y ? first : opposite;
}

Layer makeARLocationLayer(const ResultCacheItem& item, const Quad& location, const ZentrovaARConfig& settings,
                          double scale) {
    const ZentrovaARLocationType type = settings.locationType();
    if (!item.zvResult.textualData() || type == ZentrovaARLocationType::none) return {};

    const bool box = type == ZentrovaARLocationType::boundingBox;
    const Quad corners = box ? Rect::around(location).corners() : location;
    const Color color = item.selected() ? settings.selectedLocationColor() : settings.nonSelectedLocationColor();
    const double lineWidth =
        scale * (item.selected() ? settings.selectedLocationLineWidth() : settings.nonSelectedLocationLineWidth());
    Layer layer{{LocationShape(corners, color, lineWidth)}};
    if (!HasHeader(item, settings)) return layer;

    const double height = settings.headerHeight() * scale;
    const Edge top = box ? Edge{corners[0], corners[1]} : arTopEdge(corners, Application::interfaceOrientation());
    const Edge band = BandOn(top, height, lineWidth);
    // The band is a single line stroked as thick as the band is high, so `lineWidth` here is the
    // header's height, not the outline's.
    layer.elements.emplace_back(Shape{.contours = {{band.from, band.to}}, .stroke = color, .lineWidth = height});
    layer.elements.emplace_back(HeaderLabel(item, band, settings, scale));
    return layer;
}

Bitmap renderAROverlayImage(const Bitmap& shown, const std::vector<const ResultCacheItem*>& items,
                            const ZentrovaARConfig& settings, FrameGeometry geometry) {
    // The mean of both ratios, 2 for a picture of 800 by 1600 and a container of 400 by 800. It
    // must be taken before the next line replaces the container's size, which makes ToContainer()
    // give positions in the picture.
    const double scale =
        (shown.width() / geometry.containerSize.width + shown.height() / geometry.containerSize.height) / 2;
    geometry.containerSize = shown.size();
    Canvas canvas(shown);
    for (const ResultCacheItem* item : items)
        canvas.Draw(
            makeARLocationLayer(*item, geometry.ToContainer(item->zvResult.getLocationPoints()), settings, scale));
    return std::move(canvas).Finish().value_or(shown);
}

}  // namespace NSZentrova::scanner
