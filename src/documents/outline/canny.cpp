/*
 * Turns a one-byte grey image into thin edges in three passes, each fed by the one before:
 * gradients, thinning to ridges, and growth from strong ridge pixels into weaker ones beside them.
 * The gradient arrays are indexed like the image, y * width + x, so the thinning reaches
 * neighbours by plain index arithmetic. That stays in bounds because the border has zero magnitude
 * and pixels without magnitude are never tested.
 */
#include "documents/outline/canny.h"

#include <algorithm>
#include <vector>

namespace NSZentrova::ZVCanny {
namespace {

constexpr uint8_t kEdge = 255;

// Sobel gradients, row by row; zero in a border of two pixels.
struct ZVDeriv {
    int width = 0;
    int height = 0;
    std::vector<ZVPointInt> gradients;
    std::vector<int> magnitudes;
};

ZVDeriv computeDerivatives(const ZVImage& grey) {
    constexpr int kBorder = 2;
    const std::size_t size = grey.Bytes().size();
    ZVDeriv deriv{grey.width, grey.height, std::vector<ZVPointInt>(size), std::vector<int>(size)};
    // An image less than five pixels wide or high never enters the inner loop, so its magnitudes
    // stay zero and it ends up without ridges.
    for (int y = kBorder; y < grey.height - kBorder; ++y) {
        const uint8_t* above = grey.Row(y - 1);
        const uint8_t* row = grey.Row(y);
        const uint8_t* below = grey.Row(y + 1);
        for (int x = kBorder; x < grey.width - kBorder; ++x) {
            const int gx = above[x + 1] + 2 * row[x + 1] + below[x + 1] - above[x - 1] - 2 * row[x - 1] - below[x - 1];
            const int gy = below[x - 1] + 2 * below[x] + below[x + 1] - above[x - 1] - 2 * above[x] - above[x + 1];
            deriv.gradients[y * grey.width + x] = {gx, gy};
            // The sum of the two parts stands in for the Euclidean length. A vertical step from 0
            // to 100 gives gx = 100 + 200 + 100 = 400, gy = 0 and a magnitude of 400, well above
            // what a byte holds.
            deriv.magnitudes[y * grey.width + x] = std::abs(gx) + std::abs(gy);
        }
    }
    return deriv;
}

// No lower than the magnitudes one pixel up and down its gradient, and higher than one of them.
bool IsRidge(const ZVDeriv& deriv, int index) {
    constexpr float kTolerance = 0.001f;
    const auto [gx, gy] = deriv.gradients[index];
    const int stepX = gx < 0 ? -1 : 1;
    const int stepY = gy < 0 ? -deriv.width : deriv.width;
    const int straight = std::abs(gx) >= std::abs(gy) ? stepX : stepY;
    // Needs a non-zero gradient, or this divides zero by zero; the caller tests the magnitude
    // first. The gradient rarely points at a pixel centre, so each side is a blend of a diagonal
    // and a straight neighbour. For (40, 10) the slant is 0.25, and `ahead` is a quarter of the
    // diagonal one plus three quarters of the one to the right.
    const float slant = static_cast<float>(std::min(std::abs(gx), std::abs(gy))) / std::max(std::abs(gx), std::abs(gy));
    const int* here = &deriv.magnitudes[index];
    const float behind = slant * here[-stepX - stepY] + (1 - slant) * here[-straight];
    const float ahead = slant * here[stepX + stepY] + (1 - slant) * here[straight];
    return *here + kTolerance >= std::max(behind, ahead) && *here - kTolerance > std::min(behind, ahead);
}

// The ridges' magnitudes, stretched when even the strongest is faint.
ZVImage nonMaximumSuppressionInterpolated(const ZVDeriv& deriv) {
    ZVImage ridges = ZVImage::Filled(deriv.width, deriv.height, 0);
    const int strongest = std::ranges::max(deriv.magnitudes);
    // Fixed point with 8 fractional bits, so 256 means unchanged. A strongest magnitude of 100
    // gives 655, and 100 * 655 >> 8 is 255. Magnitudes that end above 255 are clipped.
    const int gain = strongest > 0 && strongest < 255 ? 65536 / strongest : 256;
    for (int index = 0; index < std::ssize(deriv.magnitudes); ++index)
        if (const int magnitude = deriv.magnitudes[index]; magnitude > 0 && IsRidge(deriv, index))
            ridges.pixels[index] = std::min(255, magnitude * gain >> 8);
    return ridges;
}

ZVImage hysteresisThreshold(const ZVImage& ridges, int low, int high) {
    ZVImage edges = ZVImage::Filled(ridges.width, ridges.height, 0);
    std::vector<ZVPointInt> toFollow;
    const auto accept = [&](int x, int y, int threshold) {
        if (ridges.At(x, y) < threshold || edges.At(x, y) == kEdge) return;
        // Marked before it is pushed, so a pixel enters the stack at most once and the loop below
        // must end.
        edges.At(x, y) = kEdge;
        toFollow.push_back({x, y});
    };
    for (int y = 0; y < ridges.height; ++y)
        for (int x = 0; x < ridges.width; ++x) accept(x, y, high);
    while (!toFollow.empty()) {
        const ZVPointInt from = toFollow.back();
        toFollow.pop_back();
        for (int y = from.y - 1; y <= from.y + 1; ++y)
            for (int x = from.x - 1; x <= from.x + 1; ++x)
                if (ridges.Contains(x, y)) accept(x, y, low);
    }
    return edges;
}

}  // namespace

ZVImage process(const ZVImage& grey, int low, int high) {
    if (grey.Empty()) return {};
    return hysteresisThreshold(nonMaximumSuppressionInterpolated(computeDerivatives(grey)), low, high);
}

}  // namespace NSZentrova::ZVCanny
