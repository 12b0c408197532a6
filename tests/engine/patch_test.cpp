#include "engine/readers/matrix/patch.h"

#include <gtest/gtest.h>

#include <random>

namespace NSZentrova {
namespace {

// Squares of print with noise, so that every treatment changes the pixels.
ZVImage Print(int width, int height) {
    std::mt19937 random(7);
    ZVImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = static_cast<uint8_t>(((x / 5 + y / 7) % 2 == 0 ? 70 : 180) + random() % 20);
    return image;
}

ZVRegion Region(ZVRect area, int scale) {
    return {.corners = area.Corners(), .type = ZVRegionType::kMatrix, .scale = scale};
}

struct Cut {
    std::vector<uint8_t> pixels;
    ZVPoint origin;
    float pixelSize;
    ZVQuad corners;
    bool operator==(const Cut&) const = default;
};

std::optional<Cut> CutOnce(Patch& patch, ZVImagesSet& images, const ZVRegion& region, const Treatment& treatment) {
    if (!patch.Cut(images, {320, 240}, region, treatment)) return std::nullopt;
    const FrameView view = patch.View();
    const auto bytes = view.image.Bytes();
    return Cut{{bytes.begin(), bytes.end()}, view.origin, view.pixelSize, patch.Region().corners};
}

// One patch serves every attempt of a frame, and the treatments of a region share its stretched pixels. Whatever came
// before, a cut must be what a fresh patch makes of the same region and treatment.
TEST(Patch, CutsAsAFreshPatchDoesWhateverWasCutBefore) {
    const ZVImage frame = Print(320, 240);
    const ZVRegion first = Region({40, 30, 120, 100}, 1);
    const ZVRegion second = Region({150, 90, 140, 120}, 2);
    const ZVRegion flat = Region({0, 0, 2, 2}, 1);
    const std::vector<std::pair<ZVRegion, Treatment>> attempts{
        {first, {}},
        {first, {.sharpened = true}},
        {first, {.magnification = 1}},
        {second, {}},
        {first, {.sharpened = true}},
        {first, {.morphology = Morphology::kEroded}},
        {first, {}},
        {second, {.magnification = 1, .sharpened = true}},
        {second, {.evenLighting = true}},
        {second, {}},
        {flat, {}},
        {flat, {.sharpened = true}},
        {first, {.magnification = -1, .sharpened = true}},
    };
    ZVImagesSet images;
    images.Load(frame);
    Patch reused;
    for (const auto& [region, treatment] : attempts) {
        Patch fresh;
        EXPECT_EQ(CutOnce(reused, images, region, treatment), CutOnce(fresh, images, region, treatment));
    }
}

// The images are padded beyond the picture by repeating its border, which would draw a symbol cut there out into bars.
// A patch repeats the border by one of its pixels, and shows paper beyond.
TEST(Patch, ShowsPaperBeyondThePicture) {
    constexpr uint8_t kPaper = 228;
    const ZVImage frame = Print(100, 61);  // the images make it 104 x 64 or more
    ZVImagesSet images;
    images.Load(frame);
    Patch patch;
    for (const int scale : {1, 2}) {
        ASSERT_TRUE(patch.Cut(images, {frame.width, frame.height}, Region({60, 25, 40, 36}, scale), {}));
        const FrameView view = patch.View();
        const auto isBeyond = [&](float first, int size) { return first < -scale || first >= size + scale; };
        int beyond = 0;
        for (int y = 0; y < view.image.height; ++y)
            for (int x = 0; x < view.image.width; ++x) {
                // The first pixel of the frame that the patch's pixel covers.
                const ZVPoint first = view.ToFrame(ToPoint({x, y})) - ZVPoint{0.5f, 0.5f} * (view.pixelSize - 1);
                if (!isBeyond(first.x, frame.width) && !isBeyond(first.y, frame.height)) continue;
                ++beyond;
                EXPECT_EQ(view.image.At(x, y), kPaper) << x << ' ' << y << " at scale " << scale;
            }
        EXPECT_GT(beyond, 0);
    }
}

}  // namespace
}  // namespace NSZentrova
