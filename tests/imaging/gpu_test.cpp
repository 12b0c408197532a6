#include <gtest/gtest.h>

#include "imaging/gpu/gpu_bridge.h"
#include "imaging/images_set.h"
#include "support/render.h"

namespace NSZentrova {
namespace {

// The share of pixels that differ by more than `tolerance`, away from the border that the vector kernels leave empty.
double ShareDiffering(const ZVImage& a, const ZVImage& b, int tolerance) {
    EXPECT_EQ(a.contentWidth, b.contentWidth);
    EXPECT_EQ(a.height, b.height);
    int differing = 0;
    for (int y = 1; y < a.contentHeight - 6; ++y)
        for (int x = 1; x < a.contentWidth - 1; ++x) differing += std::abs(a.At(x, y) - b.At(x, y)) > tolerance;
    return static_cast<double>(differing) / (a.contentWidth * a.contentHeight);
}

TEST(Gpu, MakesNearlyTheImagesOfTheCpuAsTheFrameSizeChanges) {
    ASSERT_TRUE(ZVGPUBridge::Init());
    for (const int width : {640, 500}) {
        const ZVImage frame = Render(
            BARCODE_QRCODE, "Both processors",
            {.pitch = 9, .degrees = 20, .frameWidth = width, .frameHeight = 380, .blur = 1, .ink = 70, .paper = 180});
        ZVImagesSet cpu;
        ZVImagesSet gpu;
        cpu.Load(frame);
        gpu.Load(frame, {0, 0, frame.width, frame.height}, Processor::kGpu);
        EXPECT_GT(ShareDiffering(cpu.Corrected(), gpu.Corrected(), 0), 0) << "the CPU stood in";
        for (const int scale : kPyramidScales) {
            SCOPED_TRACE(scale);
            EXPECT_EQ(ShareDiffering(cpu.Grey(scale), gpu.Grey(scale), 8), 0);
            EXPECT_EQ(ShareDiffering(cpu.Corrected(scale), gpu.Corrected(scale), 16), 0);
            EXPECT_LT(ShareDiffering(cpu.Magnitudes(scale), gpu.Magnitudes(scale), 6), 0.02);
            EXPECT_LT(ShareDiffering(cpu.Angles(scale), gpu.Angles(scale), 1), 0.02);
        }
    }
}

TEST(Gpu, ResizingATextureSpoilsOnlyItsOwnHandle) {
    auto gpu = ZVGPUBridge::Init().value();
    const ZVTexture kept = gpu.CreateTexture("kept", 16, 8);
    const ZVTexture stale = gpu.CreateTexture("resized", 16, 8);
    EXPECT_EQ(gpu.CreateTexture("resized", 16, 8).index, stale.index);
    ZVTexture resized = gpu.CreateTexture("resized", 8, 4);

    const int magnify = gpu.GetProgram("scale_bilinear", 2);
    EXPECT_FALSE(gpu.Execute(magnify, {stale}, {kept}));
    EXPECT_FALSE(gpu.Execute(gpu.GetProgram("no_such_shader"), {resized}, {kept}));

    ZVImage red(8, 4, ZVColorFormat::kBGRA);
    for (std::size_t i = 0; i < red.Bytes().size(); ++i) red.pixels[i] = i % 4 >= 2 ? 255 : 0;
    ZVImage result;
    ASSERT_TRUE(gpu.ImageRefToTexture(red, resized) && gpu.Execute(magnify, {resized}, {kept}) &&
                gpu.TextureToPixels(kept, result));
    EXPECT_EQ(std::ranges::count(result.Bytes(), 77), 16 * 8);
}

TEST(Gpu, ABlurWiderThanItsTapsKeepsTheBrightness) {
    auto gpu = ZVGPUBridge::Init().value();
    const ZVTexture flat = gpu.CreateTexture("flat", 32, 32);
    const ZVTexture blurred = gpu.CreateTexture("blurred", 32, 32);
    ZVImage result;
    ASSERT_TRUE(gpu.PixelsToTexture(ZVImage::Filled(32, 32, 200), flat));
    ASSERT_TRUE(gpu.Execute(gpu.GetProgram("gaussian_blur", 200), {flat}, {blurred}) &&
                gpu.TextureToPixels(blurred, result));
    EXPECT_EQ(result.At(5, 5), 200);
}

}  // namespace
}  // namespace NSZentrova
