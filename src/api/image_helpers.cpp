// The image half of iZentrova: conversions, and cutting results out of pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "foundation/transform.h"
#include "zentrova/zentrova.h"

namespace ZentrovaCore {
namespace {

using NSZentrova::ZVPoint;
using NSZentrova::ZVQuad;

constexpr int kChannels = 4;
// 134,217,728 pixels, which at four bytes each is 512 MiB for one output picture.
constexpr double kMostPixels = 1 << 27;
// Slightly above 1, so that rounding errors in a fraction do not make it count as a pixel
// position.
constexpr double kLargestFraction = 1.001;
constexpr double kSmallestAspect = 1e-6;
constexpr int kMostSamplesPerSide = 4;

// Indices into a Quad, clockwise as seen in the picture. The values also serve as shifts for
// StartingAt.
enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

double Distance(Point a, Point b) { return (a - b).length(); }

// A NaN fails every comparison, so it could slip past the size limits and reach a cast to int,
// which is undefined for it.
bool IsFinite(const Quad& quad) {
    return std::ranges::all_of(quad, [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

ZVQuad Narrow(const Quad& quad) {
    const auto corner = [&](int i) { return ZVPoint{static_cast<float>(quad[i].x), static_cast<float>(quad[i].y)}; };
    return {corner(0), corner(1), corner(2), corner(3)};
}

// Adds the bilinear colour at `point` to `sum`. Pixel centres lie at halves, and outside is transparent.
void AddSample(const Bitmap& bgra, ZVPoint point, std::array<float, kChannels>& sum) {
    // Adds nothing, yet the caller still counts the sample in its average, so a pixel on the
    // border of the picture fades towards transparent.
    if (!Rect::ofSize(bgra.size()).contains({point.x, point.y})) return;
    // Moves from centres at halves to array indices: 2.75 becomes 2.25, a mix of 75% of column 2
    // and 25% of column 3. Within half a pixel of the left or top edge the clamp repeats the edge
    // pixel.
    const float x = std::max(0.0F, point.x - 0.5F);
    const float y = std::max(0.0F, point.y - 0.5F);
    const int left = static_cast<int>(x);
    const int top = static_cast<int>(y);
    const int right = std::min(left + 1, bgra.width() - 1);
    const int bottom = std::min(top + 1, bgra.height() - 1);
    const auto mix = [](float a, float b, float share) { return a + (b - a) * share; };
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto row = [&](int at) {
            return mix(bgra.pixelAt(left, at)[channel], bgra.pixelAt(right, at)[channel], x - left);
        };
        sum[channel] += mix(row(top), row(bottom), y - top);
    }
}

// The content of `quad`, stretched over a new picture of `size`.
std::optional<Bitmap> Resample(const Bitmap& image, const Quad& quad, Size size) {
    // The product is formed in doubles and checked before anything is cast to int or allocated.
    if (image.isEmpty() || size.isEmpty() || size.width * size.height > kMostPixels) return std::nullopt;
    const int width = static_cast<int>(std::ceil(size.width));
    const int height = static_cast<int>(std::ceil(size.height));
    // Maps from the output back into the image, so each output pixel finds its colour and no holes
    // appear.
    const auto toImage = quadrilateralToQuadrilateral(Narrow(Rect::ofSize(size).corners()), Narrow(quad));
    if (toImage.IsDegenerate()) return std::nullopt;

    // A reduction averages several samples, or thin bars would alias.
    const double reduction = Distance(quad[kTopLeft], quad[kTopRight]) / width;
    // A 600-pixel top edge shown 200 pixels wide is a reduction of 3, so 3 by 3 samples are
    // averaged per pixel. An enlargement takes one sample, and the clamp limits the work to 16.
    const int samples = static_cast<int>(std::clamp<double>(std::round(reduction), 1, kMostSamplesPerSide));
    // Spreads the samples evenly inside the pixel: one lies at 0.5, two lie at 0.25 and 0.75.
    const auto position = [samples](int pixel, int sample) { return pixel + (sample + 0.5F) / samples; };

    // AddSample reads four channels per pixel, so the picture must be BGRA first.
    const Bitmap source = image.converted(Bitmap::Format::kBgra);
    std::vector<std::uint8_t> pixels(std::size_t{kChannels} * width * height);
    auto out = pixels.begin();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<float, kChannels> sum{};
            for (int i = 0; i < samples * samples; ++i)
                AddSample(source, toImage(ZVPoint{position(x, i % samples), position(y, i / samples)}), sum);
            // The average lies between 0 and 255, and adding 0.5 makes the cast round to nearest
            // instead of down.
            for (const float channel : sum) *out++ = static_cast<std::uint8_t>(channel / (samples * samples) + 0.5F);
        }
    }
    return Bitmap(Bitmap::Format::kBgra, width, height, std::move(pixels));
}

// Accepts points as fractions of the image or as pixels. If the largest coordinates are no more
// than about 1 they are taken as fractions: (0.25, 0.5) in an 800 by 600 image becomes (200, 300).
Quad InPixels(Quad quad, Size imageSize) {
    const Rect bounds = Rect::around(quad);
    if (bounds.maxX() > kLargestFraction || bounds.maxY() > kLargestFraction) return quad;
    for (Point& point : quad) point = {point.x * imageSize.width, point.y * imageSize.height};
    return quad;
}

// Makes the given corner the first one, which turns the content without moving the outline. The
// mask wraps other numbers, negative ones too: 5 acts as 1 and -1 as 3.
Quad StartingAt(Quad quad, std::int64_t corner) {
    std::rotate(quad.begin(), quad.begin() + (corner & 3), quad.end());
    return quad;
}

// Scales about the mean of the corners. A factor of 1.1 turns a side of 100 into 110, so 5 are
// added at either end.
Quad Enlarged(Quad quad, double factor) {
    const Point center = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25;
    for (Point& point : quad) point = center + (point - center) * factor;
    return quad;
}

// The length of the part of a segment that lies between the image's outermost pixels.
double LengthInside(Point from, Point to, Size imageSize) {
    // `enter` and `leave` are the shares of the way at which the segment comes into the image and
    // goes out of it. From (-50, 10) to (50, 10) in a 101 by 101 image they are 0.5 and 1, which
    // gives a length of 50.
    double enter = 0;
    double leave = 1;
    const auto clip = [&](double start, double step, double limit) {
        // A segment parallel to this pair of borders never crosses them, and the divisions below
        // would be by zero. It is either wholly within them or wholly out.
        if (step == 0) {
            if (start < 0 || start > limit) leave = 0;
            return;
        }
        enter = std::max(enter, std::min(-start / step, (limit - start) / step));
        leave = std::min(leave, std::max(-start / step, (limit - start) / step));
    };
    clip(from.x, to.x - from.x, imageSize.width - 1);
    clip(from.y, to.y - from.y, imageSize.height - 1);
    // A segment that misses the image leaves before it enters; the negative share becomes 0.
    return std::max(0.0, leave - enter) * Distance(from, to);
}

// The mean lengths of opposite edges, as far as the image shows them. `bare` is `quad` without its margin.
Size EstimateSize(const Quad& quad, const Quad& bare, Size imageSize) {
    const auto mean = [&](Corner a, Corner b, Corner c, Corner d) {
        const double inside = LengthInside(quad[a], quad[b], imageSize) + LengthInside(quad[c], quad[d], imageSize);
        return (inside > 0 ? inside : Distance(bare[a], bare[b]) + Distance(quad[c], quad[d])) / 2;
    };
    return {mean(kTopLeft, kTopRight, kBottomLeft, kBottomRight), mean(kTopRight, kBottomRight, kTopLeft, kBottomLeft)};
}

// The ratio or its inverse, whichever is nearer to the shape that was seen.
double TargetAspect(double ratio, Size seen) {
    const double seenAspect = seen.height > 0 ? seen.width / seen.height : 1;
    // Written as a negation so that NaN is caught along with zero and negative ratios.
    if (!(ratio > 0)) return seenAspect;
    const double inverse = 1 / std::max(ratio, kSmallestAspect);
    // For a ratio of 2 and a shape seen as 100 by 180, about 0.56, the inverse 0.5 is nearer and
    // wins. Callers thus need not know which way the code lies.
    return std::abs(ratio - seenAspect) <= std::abs(inverse - seenAspect) ? ratio : inverse;
}

Size OutputSize(Size requested, double aspectRatio, Size seen) {
    // At least 1, so that no rounded side is 0, which Resample would refuse.
    const auto whole = [](double length) { return std::max(1.0, std::round(length)); };
    const double aspect = TargetAspect(aspectRatio, seen);
    const auto heightFor = [&](double width) { return whole(width / std::max(aspect, kSmallestAspect)); };

    // A full request is taken as it is, and the ratio is ignored. If one side is given, the other
    // follows from the aspect: width 300 at 1.5 gives height 200.
    if (!requested.isEmpty()) return {whole(requested.width), whole(requested.height)};
    if (requested.width > 0) return {requested.width, heightFor(requested.width)};
    if (requested.height > 0) return {whole(aspect * requested.height), requested.height};
    // With nothing requested, the width is the one seen. A ratio of 2 with 99.6 by 52 seen gives
    // 100 by 50.
    return {whole(seen.width), aspectRatio > 0 ? heightFor(whole(seen.width)) : whole(seen.height)};
}

}  // namespace

std::vector<std::uint8_t> iZentrova::CGImageToPixels(const Bitmap& image) {
    const Bitmap grey = image.converted(Bitmap::Format::kGrey);
    return {grey.pixels().begin(), grey.pixels().end()};
}

Bitmap iZentrova::CGImageFromPixels(std::vector<std::uint8_t> pixels, int width, int height) {
    return {Bitmap::Format::kGrey, width, height, std::move(pixels)};
}

Bitmap iZentrova::UIImageFromPixels(std::vector<std::uint8_t> pixels, int width, int height) {
    return CGImageFromPixels(std::move(pixels), width, height);
}

// Cuts out a rotated rectangle without correcting perspective. The top edge sets the direction and
// the width, the left edge only the height, and the bottom right corner is not used for the shape.
// The points must be in pixels.
std::optional<Bitmap> iZentrova::UIImageFromLocation(const Bitmap& image, const Quad& points, float marginPercent) {
    if (!IsFinite(points)) return std::nullopt;
    const Point top = points[kTopRight] - points[kTopLeft];
    const double side = Distance(points[kTopLeft], points[kBottomLeft]);
    // A percentage of the longer side, added on all four sides: 200 by 50 with 10 percent gets 20
    // each, so 240 by 90.
    const auto margin = static_cast<float>(std::max(top.length(), side) * marginPercent * 0.01);
    // A rendering covers the crop with whole pixels, outward.
    const Size size{std::ceil(top.length() + 2 * margin), std::ceil(side + 2 * margin)};

    // Going through the angle copes with a top edge of length 0, where dividing by the length
    // would give NaN; atan2(0, 0) is 0.
    const double angle = std::atan2(top.y, top.x);
    const Point right{std::cos(angle), std::sin(angle)};
    // Rows count downwards, so for a direction of (1, 0) up is (0, -1).
    const Point up{right.y, -right.x};
    // Everything is laid out from this corner, so what rounding up added to the size falls at the
    // top and the right.
    const Point bottomLeft = points[kBottomLeft] - (right + up) * margin;
    const Point topLeft = bottomLeft + up * size.height;
    return Resample(image, {topLeft, topLeft + right * size.width, bottomLeft + right * size.width, bottomLeft}, size);
}

std::optional<Bitmap> iZentrova::WarpUIImageFromLocation(const Bitmap& image, const Quad& points, Size size,
                                                         double aspectRatio, std::int64_t rotationShift, double margin,
                                                         bool forceLandscape) {
    if (!IsFinite(points)) return std::nullopt;
    // Done first, because the points are applied to the upright picture and its size.
    const Bitmap upright = image.fixOrientation();
    Quad bare = StartingAt(InPixels(points, upright.size()), rotationShift);
    const bool tall = Distance(bare[kTopRight], bare[kBottomRight]) > Distance(bare[kTopLeft], bare[kTopRight]);
    // Starting one corner later makes the longer right edge the top, so the content is turned a
    // quarter and comes out wide.
    if (forceLandscape && tall) bare = StartingAt(bare, kTopRight);

    // Here the margin is a fraction of the whole size, unlike marginPercent above: 0.1 makes the
    // quad 1.1 times as large, and 1 or more doubles it.
    const Quad quad = margin > 0 ? Enlarged(bare, 1 + std::min(margin, 1.0)) : bare;
    return Resample(upright, quad, OutputSize(size, aspectRatio, EstimateSize(quad, bare, upright.size())));
}

}  // namespace ZentrovaCore
