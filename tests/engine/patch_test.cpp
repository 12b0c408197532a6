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
    };
    ZVImagesSet images;
    images.Load(frame);
    Patch reused;
    for (const auto& [region, treatment] : attempts) {
        Patch fresh;
        EXPECT_EQ(CutOnce(reused, images, region, treatment), CutOnce(fresh, images, region, treatment));
    }
}

}  // namespace
}  // namespace NSZentrova
