/*
 * Draws barcodes as a camera might see them, in three stages. A symbol, encoded by libzint or
 * given as a grid of modules, first becomes upright artwork at a fixed scale. Print then maps the
 * artwork through a pose onto an ink picture that holds coverage from 0 to 255, and Expose turns
 * coverage into grey levels with blur and noise. Render does all of this for one symbol, while a
 * Scene collects several on the same ink before it is photographed. Pose options therefore matter
 * when a symbol is placed, and those for tone, blur and noise when the picture is taken.
 */
#include "support/render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>

#include "foundation/geometry.h"
#include "foundation/text.h"
#include "foundation/transform.h"

namespace NSZentrova {
namespace {

// A symbol is first drawn upright as artwork, in which a non-zero pixel is ink.
constexpr int kArtworkPitch = 10;
constexpr int kQuietZoneModules = 14;
constexpr int kMinimumMargin = 48;
// In modules, for symbols of a single row when the options give no height.
constexpr float kUsualBarHeight = 40;

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// Lets libzint's warnings pass and throws on errors. The exception copies the message, so it
// outlives the symbol.
void Check(int status, const zint_symbol& symbol) {
    if (status >= ZINT_ERROR) throw std::runtime_error(symbol.errtxt);
}

Symbol EncodeSymbol(int symbology, std::string_view text, const RenderOptions& options) {
    Symbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->option_1 = options.option1;
    symbol->option_2 = options.option2;
    symbol->option_3 = options.option3;
    symbol->input_mode = options.gs1 ? GS1_MODE : (options.unicode ? UNICODE_MODE : DATA_MODE);
    symbol->eci = options.eci;
    // Leaves the last byte alone, because copy writes no terminator and the field is zeroed when
    // the symbol is created.
    options.primary.copy(symbol->primary, sizeof symbol->primary - 1);
    symbol->structapp = options.structuredAppend;
    symbol->height = options.height;
    symbol->show_hrt = 0;
    symbol->guard_descent = 0;
    // The intermediate buffer holds a character for each pixel, which is what Artwork compares
    // with '1'.
    symbol->output_options = options.outputOptions | COMPLIANT_HEIGHT | OUT_BUFFER_INTERMEDIATE;
    // ITF-14 has its quiet zones inside its box.
    if (symbology != BARCODE_ITF14) symbol->output_options |= BARCODE_NO_QUIET_ZONES;

    // Segments take the place of the text and of the input mode chosen above, and each carries its
    // own ECI.
    if (!options.segments.empty()) {
        symbol->input_mode = UNICODE_MODE;
        std::vector<zint_seg> segments;
        for (const auto& [eci, segment] : options.segments)
            segments.push_back(
                {const_cast<unsigned char*>(AsBytes(segment).data()), static_cast<int>(segment.size()), eci});
        Check(ZBarcode_Encode_Segs(symbol.get(), segments.data(), static_cast<int>(segments.size())), *symbol);
        return symbol;
    }
    // A view need not end in a zero, but libzint measures the text itself when the length passed
    // is 0.
    const std::string terminated(text);
    Check(ZBarcode_Encode(symbol.get(), AsBytes(terminated).data(), static_cast<int>(text.size())), *symbol);
    return symbol;
}

ZVImage Artwork(const Modules& modules, const RenderOptions& options) {
    const float usualHeight = modules.height == 1 ? kUsualBarHeight : modules.height;
    ZVImage artwork(modules.width * kArtworkPitch,
                    Round((options.height > 0 ? options.height : usualHeight) * kArtworkPitch));
    for (int y = 0; y < artwork.height; ++y) {
        for (int x = 0; x < artwork.width; ++x) {
            // Dots are judged at pixel centres, with dotSize as the diameter in modules. At 0.7,
            // the pixel at (5, 5) of a module is 0.07 from its centre and gets ink, while the one
            // at (0, 0) is 0.64 away and stays bare.
            const ZVPoint inModule = ToPoint({x % kArtworkPitch, y % kArtworkPitch}) + ZVPoint{0.5f, 0.5f};
            const float fromCentre = Length(inModule / kArtworkPitch - ZVPoint{0.5f, 0.5f});
            const bool covered = options.dotSize <= 0 || 2 * fromCentre <= options.dotSize;
            // Rows are stretched evenly over the height, so a single row fills all of it.
            artwork.At(x, y) = covered && modules.At(x / kArtworkPitch, y * modules.height / artwork.height);
        }
    }
    return artwork;
}

// libzint draws what a grid of modules cannot describe: rows of unequal height, postal bars, hexagons.
ZVImage Artwork(int symbology, std::string_view text, RenderOptions options) {
    constexpr float kUsualDotSize = 0.8f;
    if (symbology == BARCODE_DOTCODE && options.dotSize <= 0) options.dotSize = kUsualDotSize;
    // Dots are cut out of single modules, which takes the grid rather than libzint's finished
    // picture.
    if (options.dotSize > 0) return Artwork(Encode(symbology, text, options), options);

    const Symbol symbol = EncodeSymbol(symbology, text, options);
    const float pitchAtUnitScale = symbology == BARCODE_MAXICODE ? 10 : 2;
    // Brings both kinds to the artwork's pitch: a scale of 10 / 2 = 5 in general and 1 for
    // MaxiCode.
    symbol->scale = kArtworkPitch / pitchAtUnitScale;
    Check(ZBarcode_Buffer(symbol.get(), 0), *symbol);
    ZVImage artwork(symbol->bitmap_width, symbol->bitmap_height);
    std::transform(symbol->bitmap, symbol->bitmap + artwork.Bytes().size(), artwork.pixels,
                   [](unsigned char colour) { return colour == '1'; });
    return artwork;
}

// The symbol's corners about its centre.
ZVQuad PosedOutline(const ZVImage& artwork, const RenderOptions& options) {
    // Halved because the corners are measured from the centre: artwork 1000 pixels wide at a pitch
    // of 3 reaches 150 to each side.
    const float scale = options.pitch / kArtworkPitch / 2;
    const ZVPoint along = Direction(options.degrees * kPi / 180);
    const ZVPoint right = along * (artwork.width * (options.mirrored ? -scale : scale));
    const ZVPoint down = Perpendicular(along) * (artwork.height * scale);
    // The tilt lengthens the artwork's left edge and shortens its right one; at 0.2 they are 1.2
    // and 0.8 times the height. Corners run from the top left through the top right.
    const ZVPoint near = down * (1 + options.tilt);
    const ZVPoint far = down * (1 - options.tilt);
    return {-right - near, right - far, right + far, near - right};
}

// Each of the samples has a column and a row of its own, so upright edges too are placed to an eighth of a pixel.
uint8_t Coverage(const ZVImage& artwork, const TransformationMatrix& toArtwork, ZVPoint pixel) {
    constexpr int kSamples = 8;
    int covered = 0;
    for (int i = 0; i < kSamples; ++i) {
        // The rows are 0, 3, 6, 1, 4, 7, 2, 5 for columns 0 to 7. Offsets lie within half a pixel
        // of the centre, since whole coordinates stand for pixel centres.
        const ZVPoint offset = (ToPoint({i, i * 3 % kSamples}) + ZVPoint{0.5f, 0.5f}) / kSamples - ZVPoint{0.5f, 0.5f};
        const ZVPoint p = toArtwork(pixel + offset);
        if (p.x >= 0 && p.y >= 0 && p.x < artwork.width && p.y < artwork.height)
            covered += artwork.At(Truncate(p.x), Truncate(p.y));
    }
    return covered * 255 / kSamples;
}

ZVQuad Print(const ZVImage& artwork, const RenderOptions& options, ZVImage& ink) {
    const ZVPoint middle = ToPoint({ink.width - 1, ink.height - 1}) / 2;
    const ZVQuad outline = PosedOutline(artwork, options) + options.centre.value_or(middle);
    const ZVPoint size = ToPoint({artwork.width, artwork.height});
    // Maps from the picture back to the artwork, so that each pixel in the area finds its own
    // value and no gaps open up when the symbol is enlarged.
    const auto toArtwork = quadrilateralToQuadrilateral(outline, ZVRect{0, 0, size.x, size.y}.Corners());

    const ZVRect bounds = ZVPointsToRectangle(outline);
    const ZVRectInt area =
        ClipToImage({Round(bounds.x) - 1, Round(bounds.y) - 1, Round(bounds.width) + 3, Round(bounds.height) + 3}, ink);
    // Keeps the larger coverage, so a symbol placed later never wipes out ink that is already
    // there.
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            ink.At(x, y) = std::max(ink.At(x, y), Coverage(artwork, toArtwork, ToPoint({x, y})));
    return outline;
}

// Blurs the rows and makes them columns, so that doing it twice blurs the picture.
ZVImage BlurredAndTransposed(const ZVImage& image, float sigma) {
    // Needs a sigma above zero, which Expose checks. The weights reach three sigmas out, so 0.8
    // gives a radius of 3 and seven weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> weights;
    for (int i = -radius; i <= radius; ++i) weights.push_back(std::exp(-i * i / (2 * sigma * sigma)));
    const float total = std::accumulate(weights.begin(), weights.end(), 0.f);

    ZVImage blurred(image.height, image.width);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float sum = 0;
            // Beyond the border the edge pixel is repeated, so the picture does not darken towards
            // its sides.
            for (int i = -radius; i <= radius; ++i)
                sum += weights[i + radius] * image.At(std::clamp(x + i, 0, image.width - 1), y);
            blurred.At(y, x) = Round(sum / total);
        }
    }
    return blurred;
}

ZVImage Expose(const ZVImage& ink, const RenderOptions& options) {
    ZVImage image =
        options.blur > 0 ? BlurredAndTransposed(BlurredAndTransposed(ink, options.blur), options.blur) : ink.Clone();
    const float bare = options.inverted ? options.ink : options.paper;
    const float covered = options.inverted ? options.paper : options.ink;
    // Seeded afresh for each picture, so the same options give the same grain again.
    std::mt19937 random(options.seed);
    std::normal_distribution<float> grain;
    for (uint8_t& pixel : image.Bytes()) {
        const float noise = options.noise > 0 ? options.noise * grain(random) : 0;
        // Coverage blends between the two tones: with paper 200 and ink 40, a coverage of 51 gives
        // 200 - 160 * 51 / 255 = 168 before noise.
        pixel = std::clamp(Round(bare + (covered - bare) * pixel / 255 + noise), 0, 255);
    }
    return image;
}

ZVImage RenderAlone(const ZVImage& artwork, const RenderOptions& options) {
    const ZVRect bounds = ZVPointsToRectangle(PosedOutline(artwork, options));
    // Counts both sides together. A pitch of 2 would give 28 pixels a side, so the minimum applies
    // and 96 are added; a pitch of 10 adds 280. A frame size in the options overrides this, and
    // Print clips what does not fit.
    const int margins = 2 * std::max(Round(kQuietZoneModules * options.pitch), kMinimumMargin);
    ZVImage ink = ZVImage::Filled(options.frameWidth > 0 ? options.frameWidth : Round(bounds.width) + margins,
                                  options.frameHeight > 0 ? options.frameHeight : Round(bounds.height) + margins, 0);
    Print(artwork, options, ink);
    return Expose(ink, options);
}

}  // namespace

Modules Modules::FromRows(const std::vector<std::string>& rows) {
    // The first row sets the width, so the rows must be equally long; an empty list throws.
    Modules modules{.width = static_cast<int>(rows.at(0).size()), .height = static_cast<int>(rows.size())};
    for (const std::string& row : rows)
        for (const char c : row) modules.dark.push_back(c == '1' || c == '#');
    return modules;
}

Modules Modules::FromWidths(const std::vector<int>& widths) {
    std::string row;
    // Widths alternate between dark and light, starting dark: {2, 1, 3} becomes 110111.
    for (std::size_t i = 0; i < widths.size(); ++i) row.append(widths[i], i % 2 == 0 ? '1' : '0');
    return FromRows({row});
}

Modules Encode(int symbology, std::string_view text, const RenderOptions& options) {
    const Symbol symbol = EncodeSymbol(symbology, text, options);
    Modules modules{.width = symbol->width, .height = symbol->rows};
    for (int y = 0; y < modules.height; ++y)
        for (int x = 0; x < modules.width; ++x) modules.dark.push_back(symbol->encoded_data[y][x / 8] >> (x % 8) & 1);
    return modules;
}

ZVQuad Scene::Place(int symbology, std::string_view text, const RenderOptions& options) {
    return Print(Artwork(symbology, text, options), options, ink_);
}

ZVQuad Scene::Place(const Modules& modules, const RenderOptions& options) {
    return Print(Artwork(modules, options), options, ink_);
}

// Exposes without changing the ink, so one scene can be photographed repeatedly with different
// options.
ZVImage Scene::Photograph(const RenderOptions& options) const { return Expose(ink_, options); }

ZVPoint PrintedSize(int symbology, std::string_view text, const RenderOptions& options) {
    const ZVImage artwork = Artwork(symbology, text, options);
    // The size before rotation and tilt: artwork 950 pixels wide measures 190 at a pitch of 2.
    return ToPoint({artwork.width, artwork.height}) * (options.pitch / kArtworkPitch);
}

ZVImage Render(int symbology, std::string_view text, const RenderOptions& options) {
    return RenderAlone(Artwork(symbology, text, options), options);
}

ZVImage Render(const Modules& modules, const RenderOptions& options) {
    return RenderAlone(Artwork(modules, options), options);
}

}  // namespace NSZentrova
