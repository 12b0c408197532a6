#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layer.h"

namespace NSZentrova::platform {

/// A transparent BGRA picture to draw layers on, through Cairo and Pango. A canvas belongs to one thread.
class Canvas {
public:
    /// Fractions of a pixel are dropped. A size that is empty or beyond reason gives a canvas without pixels.
    explicit Canvas(Size size);

    /// A canvas that starts as a copy of `background`.
    explicit Canvas(const Bitmap& background);

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    void Draw(const Shape& shape);
    void Draw(const Label& label);
    void Draw(const Picture& picture);

    /// Draws the layer as far as its animation has come.
    void Draw(const Layer& layer);

    /// Hands over the pixels; none for a canvas without any.
    std::optional<Bitmap> Finish() &&;

private:
    struct Context;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<Context> context_;
};

/// The width that a Label needs for this text.
double TextWidth(const std::string& text, double fontSize);

}  // namespace NSZentrova::platform
