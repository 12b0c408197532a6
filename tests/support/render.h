// Pictures of symbols for tests. They are encoded by libzint, whose BARCODE_* numbers and options are used as they are.
//
//     Render(BARCODE_QRCODE, "Hi", {.degrees = 25, .blur = 1})
//
//     Scene scene(1280, 720);
//     const ZVQuad outline = scene.Place(BARCODE_CODE128, "A1", {.centre = ZVPoint{300, 200}});
//     const ZVImage frame = scene.Photograph({.noise = 4});
#pragma once

#include <zint.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova {

// Each function reads the groups that concern it.
struct RenderOptions {
    // Encoding.
    int option1 = -1;
    int option2 = 0;
    int option3 = 0;
    bool gs1 = false;      // the text is "[01]...[10]..."
    bool unicode = false;  // the text is UTF-8, to be converted for the symbology or ECI; otherwise it is bytes
    int eci = 0;
    std::vector<std::pair<int, std::string>> segments;  // in place of the text: UTF-8 texts under their ECI numbers
    std::string primary;                                // MaxiCode's primary message, or the linear half of a composite
    zint_structapp structuredAppend{};
    int outputOptions = 0;  // such as READER_INIT

    // Print.
    float height = 0;   // of a symbol made of bars, in modules; 0 for its usual height
    float dotSize = 0;  // above 0, modules are dots of this diameter in modules

    // Pose.
    float pitch = 4;    // pixels per module
    float degrees = 0;  // clockwise
    float tilt = 0;     // perspective: the symbol's left side is 1 + tilt times its height, its right side 1 - tilt
    bool mirrored = false;
    std::optional<ZVPoint> centre;  // the middle of the frame when none

    // Camera.
    int frameWidth = 0;  // 0 fits the symbol with a wide quiet zone
    int frameHeight = 0;
    float blur = 0;   // Gaussian sigma in pixels
    float noise = 0;  // sigma in grey levels
    int ink = 25;
    int paper = 230;
    bool inverted = false;  // ink and paper change places
    unsigned seed = 1;
};

// The dark and light modules of a symbol, without quiet zone.
struct Modules {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dark;  // row after row

    // Rows of equal length, in which '1' and '#' are dark.
    static Modules FromRows(const std::vector<std::string>& rows);
    // One row from the widths of its bars and spaces, beginning with a bar.
    static Modules FromWidths(const std::vector<int>& widths);

    bool At(int x, int y) const { return dark.at(y * width + x) != 0; }
    void Set(int x, int y, bool value) { dark.at(y * width + x) = value; }
    void Flip(int x, int y) { Set(x, y, !At(x, y)); }
};

// Whatever encodes a text throws std::runtime_error, with libzint's message, when that cannot be done.
Modules Encode(int symbology, std::string_view text, const RenderOptions& options = {});

// A sheet of paper that fills the frame.
class Scene {
public:
    Scene(int width, int height) : ink_(ZVImage::Filled(width, height, 0)) {}

    // These return where the symbol's own top left, top right, bottom right and bottom left corners came to lie.
    ZVQuad Place(int symbology, std::string_view text, const RenderOptions& options = {});
    ZVQuad Place(const Modules& modules, const RenderOptions& options = {});

    ZVImage Photograph(const RenderOptions& options = {}) const;

private:
    ZVImage ink_;  // how much of each pixel is covered
};

// The width and height in pixels of a symbol, quiet zone excluded, as it is printed upright with these options.
ZVPoint PrintedSize(int symbology, std::string_view text, const RenderOptions& options = {});

// A grey frame with one symbol.
ZVImage Render(int symbology, std::string_view text, const RenderOptions& options = {});
ZVImage Render(const Modules& modules, const RenderOptions& options = {});

}  // namespace NSZentrova
