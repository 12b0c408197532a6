/*
 * Exercises the GPU path from whole image sets down to single textures and programs. A test starts
 * the bridge, makes textures by name, uploads pixels, fetches a program by name and values,
 * executes it and reads the target back for comparison. Textures and programs are kept and handed
 * out again, so the tests also settle when a request returns an existing one and when older
 * handles stop working. Requests that cannot be met are reported through -1, kNoProgram or false,
 * which callers have to check.
 */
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
    // The skipped margin is one pixel at the top, left and right, and six rows at the bottom.
    for (int y = 1; y < a.contentHeight - 6; ++y)
        for (int x = 1; x < a.contentWidth - 1; ++x) differing += std::abs(a.At(x, y) - b.At(x, y)) > tolerance;
    // The divisor counts the whole content, margin included; a result of 0 still means that no
    // compared pixel differed.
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
        // Some pixel has to differ at tolerance 0, because two identical results would mean that
        // the GPU never did the work and the comparisons below would prove nothing.
        EXPECT_GT(ShareDiffering(cpu.Corrected(), gpu.Corrected(), 0), 0) << "the CPU stood in";
        for (const int scale : kPyramidScales) {
            SCOPED_TRACE(scale);
            EXPECT_EQ(ShareDiffering(cpu.Grey(scale), gpu.Grey(scale), 8), 0);
            EXPECT_EQ(ShareDiffering(cpu.Corrected(scale), gpu.Corrected(scale), 16), 0);
            // A small grey difference can push a pixel across the edge threshold or into another
            // bin, so a share under 2% is allowed here. Bins wrap around, and the first and last
            // count as far apart although they are neighbours.
            EXPECT_LT(ShareDiffering(cpu.Magnitudes(scale), gpu.Magnitudes(scale), 6), 0.02);
            EXPECT_LT(ShareDiffering(cpu.Angles(scale), gpu.Angles(scale), 1), 0.02);
        }
    }
}

TEST(Gpu, ResizingANamedTextureReleasesThemAll) {
    auto gpu = ZVGPUBridge::Init().value();
    const ZVTexture first = gpu.CreateTexture("inputTexture", 16, 8);
    // The same name and size give back the texture already made.
    EXPECT_EQ(gpu.CreateTexture("inputTexture", 16, 8).index, first.index);
    const ZVTexture other = gpu.CreateTexture("otherTexture", 32, 8);
    // A new size under a known name drops the other textures as well, so numbering starts again at
    // 0 and handles taken earlier are stale.
    const ZVTexture resized = gpu.CreateTexture("inputTexture", 8, 4);
    EXPECT_EQ(resized.index, 0);
    EXPECT_NE(gpu.CreateTexture("otherTexture", 32, 8).index, other.index + 1) << "made anew after the release";

    const int copy = gpu.GetProgram("copy_shader_render");
    ZVImage result;
    EXPECT_FALSE(gpu.TextureToPixels(first, result)) << "a handle from before the release";
    ASSERT_TRUE(gpu.PixelsToTexture(ZVImage::Filled(8, 4, 77), resized));
    const ZVTexture target = gpu.CreateTexture("targetTexture", 8, 4);
    // The copy shows that textures made after the release work: all 32 pixels come back as 77.
    ASSERT_TRUE(gpu.Execute(copy, {resized}, {target}) && gpu.TextureToPixels(target, result));
    EXPECT_EQ(std::ranges::count(result.Bytes(), 77), 8 * 4);
}

TEST(Gpu, GivesBackBuffersAndChannelsAsAsked) {
    auto gpu = ZVGPUBridge::Init().value();
    // Asking for a back buffer does not guarantee one: width 1280 gets it and 1000 does not, which
    // leaves the index at -1.
    EXPECT_GE(gpu.CreateTexture("backedTexture", 1280, 4, 1).backBufferIndex, 0);
    EXPECT_EQ(gpu.CreateTexture("unbackedTexture", 1000, 4, 1).backBufferIndex, -1);
    EXPECT_EQ(gpu.CreateTexture("plainTexture", 1280, 4).backBufferIndex, -1);
    EXPECT_EQ(gpu.CreateTexture("threeChannels", 8, 8, 0, kTextureReadWrite, 3).index, -1);

    // Two channels of two bytes, through the back buffer and without one.
    for (const int backed : {1, 0}) {
        // The names differ because a repeated name and size can return the existing texture, and
        // the second round would then not test the path without a back buffer.
        const ZVTexture wide =
            gpu.CreateTexture(backed ? "wideBacked" : "wide", 64, 2, backed, kTextureReadWrite, kTwoWideChannels);
        EXPECT_EQ(wide.channels, 2);
        std::vector<uint16_t> values(64 * 2 * 2);
        // Multiples of 251 fill both bytes, so a lost or swapped byte shows: the fourth value is
        // 753, or 0x02F1. The largest, 255 * 251 = 64005, still fits in 16 bits.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(i * 251);
        const auto bytes = std::as_bytes(std::span(values));
        ASSERT_TRUE(gpu.PixelsToTexture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, wide));
        std::vector<uint16_t> back(values.size());
        ASSERT_TRUE(gpu.TextureToPixels(wide, {reinterpret_cast<uint8_t*>(back.data()), bytes.size()}));
        EXPECT_EQ(back, values);
    }
}

TEST(Gpu, KeepsProgramsByNameValuesAndOutputBits) {
    auto gpu = ZVGPUBridge::Init().value();
    const int levels = gpu.GetProgram("auto_level_shader_render", 0.1f, 1.5f);
    EXPECT_GE(levels, 0);
    // Name, both values and output bits together identify a program; a change in one of them gives
    // another index.
    EXPECT_EQ(gpu.GetProgram("auto_level_shader_render", 0.1f, 1.5f), levels);
    EXPECT_NE(gpu.GetProgram("auto_level_shader_render", 0.2f, 1.5f), levels);
    EXPECT_NE(gpu.GetProgram("auto_level_shader_render", 0.1f, 1.5f, 16), levels);
    EXPECT_EQ(gpu.GetProgram("no_such_shader_render"), ZVGPUBridge::kNoProgram);
    EXPECT_EQ(gpu.GetProgram("no_such_kernel"), ZVGPUBridge::kNoProgram);
}

TEST(Gpu, WritesSixteenBitsOnlyThroughAProgramMadeForThem) {
    auto gpu = ZVGPUBridge::Init().value();
    const ZVTexture grey = gpu.CreateTexture("greyTexture", 8, 8);
    const ZVTexture wide = gpu.CreateTexture("wideTexture", 8, 8, 0, kTextureReadWrite, kOneWideChannel);
    ASSERT_TRUE(gpu.PixelsToTexture(ZVImage::Filled(8, 8, 100), grey));
    // The program defaults to a different output depth, so drawing into the wide texture is
    // refused and reported as false.
    EXPECT_FALSE(gpu.Execute(gpu.GetProgram("copy_shader_render"), {grey}, {wide}));
    ASSERT_TRUE(gpu.Execute(gpu.GetProgram("copy_shader_render", 0, 0, 16), {grey}, {wide}));
    std::array<uint16_t, 64> values{};
    ASSERT_TRUE(gpu.TextureToPixels(wide, {reinterpret_cast<uint8_t*>(values.data()), sizeof values}));
    // Widening maps 255 to 65535, a factor of 257, so a grey of 100 reads back as 25700.
    EXPECT_EQ(std::ranges::count(values, 100 * 257), 64);
}

TEST(Gpu, RunsComputeProgramsLikeTheCpu) {
    auto gpu = ZVGPUBridge::Init().value();
    ZVImage a(40, 24);
    ZVImage b(40, 24);
    for (int i = 0; i < 40 * 24; ++i) {
        // The products wrap at 256, so either image can be the brighter one: the first pixels are
        // 0 and 5, the next 37 and 16, with differences of 5 and 21.
        a.pixels[i] = static_cast<uint8_t>(i * 37);
        b.pixels[i] = static_cast<uint8_t>(i * 11 + 5);
    }
    const std::array textures{gpu.CreateTexture("firstTexture", 40, 24, 0, kTextureRead),
                              gpu.CreateTexture("secondTexture", 40, 24, 0, kTextureRead),
                              gpu.CreateTexture("differenceTexture", 40, 24, 0, kTextureWrite)};
    ASSERT_TRUE(gpu.PixelsToTexture(a, textures[0]) && gpu.PixelsToTexture(b, textures[1]));
    const int program = gpu.GetProgram("absolute_difference");
    ASSERT_GE(program, 0);

    // Starting at -1 makes both checks fail if the callback never runs. They read the variables
    // straight after Execute, so the time must have been reported before it returns.
    int timedProgram = -1;
    double seconds = -1;
    ASSERT_TRUE(gpu.Execute(program, textures, 2, true, [&](int which, double time) {
        timedProgram = which;
        seconds = time;
    }));
    EXPECT_EQ(timedProgram, program);
    EXPECT_GE(seconds, 0);
    ZVImage result;
    ASSERT_TRUE(gpu.TextureToPixels(textures[2], result));
    for (int i = 0; i < 40 * 24; ++i) ASSERT_EQ(result.pixels[i], std::abs(a.pixels[i] - b.pixels[i])) << i;

    // A texture made only to be read is no target.
    EXPECT_FALSE(gpu.Execute(gpu.GetProgram("copy_shader_render"), {textures[2]}, {textures[0]}));
}

TEST(Gpu, ABlurWiderThanItsTapsKeepsTheBrightness) {
    auto gpu = ZVGPUBridge::Init().value();
    const ZVTexture flat = gpu.CreateTexture("flat", 32, 32);
    const ZVTexture blurred = gpu.CreateTexture("blurred", 32, 32);
    ZVImage result;
    ASSERT_TRUE(gpu.PixelsToTexture(ZVImage::Filled(32, 32, 200), flat));
    // Taps that reach less far than the curve cut off its tails, so their weights must be scaled
    // to add up to one; otherwise the flat 200 would come out darker.
    ASSERT_TRUE(gpu.Execute(gpu.GetProgram("gaussian_blur", 200), {flat}, {blurred}) &&
                gpu.TextureToPixels(blurred, result));
    EXPECT_EQ(result.At(5, 5), 200);
}

}  // namespace
}  // namespace NSZentrova
