/*
 * Draws shapes, text and pictures with Cairo and Pango straight into a pixel buffer that the
 * canvas owns. The constructor sizes the buffer and sets a Cairo context on it, each Draw paints
 * over what is there, and Finish gives the buffer away as a bitmap. A layer's elements go back
 * through the same Draw overloads. Clips and transformations are undone after each drawable, so
 * only the order of the calls matters.
 */
#include "platform/ui/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace NSZentrova::platform {
namespace {

constexpr double kLongestSide = 32767;  // Cairo's limit
// At 4 bytes each, this is a buffer of 1 GiB.
constexpr double kMostPixels = 1 << 28;
constexpr double kLargestFont = 1000;

template <auto Release>
struct Releaser {
    void operator()(auto* object) const { Release(object); }
};
template <class T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;

Surface WrapBgra(const std::uint8_t* pixels, int width, int height) {
    // Cairo has no read-only surface; it does not write to one that is only a source.
    auto* data = const_cast<std::uint8_t*>(pixels);
    // The surface borrows the pixels, which must outlive it. Cairo's 32-bit format lies in memory
    // as blue, green, red, alpha on a little-endian machine.
    return Surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, 4 * width));
}

void SetColor(cairo_t* cairo, const Color& color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

// A clip can only shrink until the state is restored, so callers save the state first.
void ClipTo(cairo_t* cairo, const Rect& rect) {
    cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cairo);
}

// Unhinted, so that text measures the same however it is turned.
Owned<PangoContext, g_object_unref> MakeTextContext() {
    Owned<PangoContext, g_object_unref> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    const Owned<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context.get(), options.get());
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

Owned<PangoLayout, g_object_unref> LayOut(const std::string& text, double fontSize) {
    // One context for each thread, since Pango's default Cairo font map belongs to the thread that
    // asks for it.
    thread_local const auto kContext = MakeTextContext();
    const Owned<PangoFontDescription, pango_font_description_free> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "Helvetica, sans-serif");
    // A size of 0 becomes 1 and 5000 becomes 1000. The order of the arguments matters: for a NaN,
    // std::max returns its first, 1.0.
    pango_font_description_set_absolute_size(font.get(), std::min(kLargestFont, std::max(1.0, fontSize)) * PANGO_SCALE);

    // Pango needs valid UTF-8. Broken bytes and embedded nulls become replacement characters, so
    // the text can be passed on as null-terminated.
    const Owned<gchar, g_free> validText(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    Owned<PangoLayout, g_object_unref> layout(pango_layout_new(kContext.get()));
    pango_layout_set_font_description(layout.get(), font.get());
    // Line breaks in the text do not start a new line.
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), validText.get(), -1);
    return layout;
}

double WidthOf(PangoLayout* layout) {
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    return pango_units_to_double(width);
}

}  // namespace

struct Canvas::Context {
    Owned<cairo_t, cairo_destroy> cairo;
};

Canvas::Canvas(Size size) {
    // A side of 40000 is too long, and 20000 by 20000 has too many pixels. Such sizes, and empty
    // ones, leave width_ and height_ as they were initialized.
    if (!size.isEmpty() && std::max(size.width, size.height) <= kLongestSide &&
        size.width * size.height <= kMostPixels) {
        width_ = static_cast<int>(size.width);
        height_ = static_cast<int>(size.height);
    }
    pixels_.resize(std::size_t{4} * width_ * height_);
    context_ = std::make_unique<Context>();
    // The context keeps its own reference to the surface, so the temporary owner may go. From here
    // on pixels_ must not be reallocated.
    context_->cairo.reset(cairo_create(WrapBgra(pixels_.data(), width_, height_).get()));
}

Canvas::Canvas(const Bitmap& background) : Canvas(background.size()) {
    Draw(Picture{background, Rect::ofSize(background.size())});
}

Canvas::~Canvas() = default;

void Canvas::Draw(const Shape& shape) {
    cairo_t* cairo = context_->cairo.get();
    for (const Contour& contour : shape.contours) {
        // Makes the first cairo_line_to start the contour; otherwise a line would join it to the
        // previous one.
        cairo_new_sub_path(cairo);
        for (const Point point : contour) cairo_line_to(cairo, point.x, point.y);
        if (contour.size() > 2) cairo_close_path(cairo);
    }
    // A contour inside another cuts a hole, whichever way round either runs.
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(cairo, shape.fill);
    // Keeps the path for the stroke, which is drawn over the edge of the fill and then clears the
    // path.
    cairo_fill_preserve(cairo);
    cairo_set_line_width(cairo, shape.lineWidth);
    SetColor(cairo, shape.stroke);
    cairo_stroke(cairo);
}

void Canvas::Draw(const Label& label) {
    if (label.frame.size().isEmpty()) return;
    cairo_t* cairo = context_->cairo.get();
    const auto layout = LayOut(label.text, label.fontSize);
    // The origin moves to the frame's center, so that the label turns about it. A frame of 200 by
    // 40 starts at -100, -20; in it, centered text 60 wide starts at -30 and left-aligned text at
    // -100.
    const Rect frame{-label.frame.width / 2, -label.frame.height / 2, label.frame.width, label.frame.height};

    cairo_save(cairo);
    cairo_translate(cairo, label.frame.center().x, label.frame.center().y);
    cairo_rotate(cairo, label.rotation);
    ClipTo(cairo, frame);
    cairo_move_to(cairo, label.alignment == Label::Alignment::kLeft ? frame.x : -WidthOf(layout.get()) / 2, frame.y);
    SetColor(cairo, label.color);
    pango_cairo_show_layout(cairo, layout.get());
    // The path is not part of the state that cairo_restore brings back, so the current point would
    // remain.
    cairo_new_path(cairo);
    cairo_restore(cairo);
}

void Canvas::Draw(const Picture& picture) {
    if (picture.bitmap.isEmpty() || picture.frame.size().isEmpty()) return;
    cairo_t* cairo = context_->cairo.get();
    const Bitmap bgra = picture.bitmap.converted(Bitmap::Format::kBgra);
    const Surface surface = WrapBgra(bgra.pixels().data(), bgra.width(), bgra.height());
    const Owned<cairo_pattern_t, cairo_pattern_destroy> pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);  // or the rim would blend with transparency
    // Cairo's better filter is too slow for a live preview, and only strong reductions need it.
    const bool stronglyReduced = 2 * picture.frame.width < bgra.width();
    // A bitmap 1000 wide gets the better filter in a frame 400 wide (800 < 1000), but not in one
    // of 600.
    cairo_pattern_set_filter(pattern.get(), stronglyReduced ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);

    cairo_save(cairo);
    // Clipped while the units are still those of the canvas. Without the clip, the padded pattern
    // would cover the whole canvas.
    ClipTo(cairo, picture.frame);
    cairo_translate(cairo, picture.frame.x, picture.frame.y);
    cairo_scale(cairo, picture.frame.width / bgra.width(), picture.frame.height / bgra.height());
    if (picture.tint) {
        SetColor(cairo, *picture.tint);
        // Only the bitmap's alpha counts here: it is the stencil through which the tint is
        // painted.
        cairo_mask(cairo, pattern.get());
    } else {
        cairo_set_source(cairo, pattern.get());
        cairo_paint(cairo);
    }
    cairo_restore(cairo);
}

void Canvas::Draw(const Layer& layer) {
    const double opacity = layer.OpacityAt(MainLoop::now());
    if (opacity <= 0 || layer.elements.empty()) return;
    cairo_t* cairo = context_->cairo.get();
    const bool translucent = opacity < 1;
    // The elements are drawn together and faded as one; faded singly, they would show through each
    // other where they overlap.
    if (translucent) cairo_push_group(cairo);
    for (const auto& element : layer.elements) std::visit([this](const auto& drawable) { Draw(drawable); }, element);
    if (!translucent) return;
    cairo_pop_group_to_source(cairo);
    cairo_paint_with_alpha(cairo, opacity);
}

std::optional<Bitmap> Canvas::Finish() && {
    // The context draws into pixels_, so it must go before they are moved away.
    context_.reset();
    if (pixels_.empty()) return std::nullopt;
    return Bitmap(Bitmap::Format::kBgra, width_, height_, std::move(pixels_));
}

// Uses the same layout as a drawn label, so the two agree on the width.
double TextWidth(const std::string& text, double fontSize) { return WidthOf(LayOut(text, fontSize).get()); }

}  // namespace NSZentrova::platform
