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
    if (!patch.Cut(images, region, treatment)) return std::nullopt;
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
        {Region({0, 0, 100, 80}, 1), {}},
        {Region({0, 0, 100, 80}, 1), {.paperBeyond = true}},
        {Region({0, 0, 100, 80}, 1), {.sharpened = true, .paperBeyond = true}},
        {Region({0, 0, 100, 80}, 1), {}},
    };
    ZVImagesSet images;
    images.Load(frame);
    Patch reused;
    for (const auto& [region, treatment] : attempts) {
        Patch fresh;
        EXPECT_EQ(CutOnce(reused, images, region, treatment), CutOnce(fresh, images, region, treatment));
    }
}

// A symbol printed to the frame's edge has its quiet zone beyond it, where asked; the pixels that pad the frame's
// levels are beyond it too.
TEST(Patch, PutsPaperBeyondTheFrameWhereAsked) {
    constexpr int kInk = 20;
    constexpr uint8_t kStretchedPaper = 228;
    ZVImage frame = ZVImage::Filled(300, 230, kInk);
    for (int x = 20; x < 280; x += 10) ZVFillRectFast(frame, 240, {x, 20, 5, 190});  // for the stretch
    ZVImagesSet images;
    images.Load(frame);
    for (const ZVRect& area : {ZVRect{0, 0, 120, 120}, ZVRect{180, 110, 120, 120}})
        for (const bool paperBeyond : {false, true}) {
            Patch patch;
            ASSERT_TRUE(patch.Cut(images, Region(area, 1), {.paperBeyond = paperBeyond}));
            EXPECT_TRUE(patch.ReachesBeyond());
            const FrameView view = patch.View();
            const ZVPoint outside = area.x == 0 ? ZVPoint{-2, -2} : ZVPoint{301, 231};
            const ZVPointInt pixel = Round((outside - view.origin) / view.pixelSize);
            ASSERT_TRUE(view.image.Contains(pixel.x, pixel.y));
            EXPECT_EQ(view.image.At(pixel.x, pixel.y) == kStretchedPaper, paperBeyond) << area.x;
        }
}

}  // namespace
}  // namespace NSZentrova
