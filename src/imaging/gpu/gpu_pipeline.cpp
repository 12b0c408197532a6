/*
 * Takes a padded frame through a chain of shader passes and reads back four images for each
 * pyramid level. Grey comes first, since both the corrected image and the edges are made from it.
 * Passes hand on their results through textures that are looked up by name and scale, so a name
 * must be spelled alike where it is written and where it is read. The first step that fails ends
 * the run with false.
 */
#include "imaging/gpu/gpu_pipeline.h"

#include <algorithm>
#include <string>

#include "imaging/gpu/gpu_bridge.h"
#include "imaging/images_set.h"

namespace NSZentrova {
namespace {

class Pipeline {
public:
    Pipeline(ZVGPUBridge& gpu, const ZVImage& frame) : gpu_(gpu), frame_(frame) {}

    bool Run(std::span<const LevelImages> levels) {
        if (!MakeGreys() || !MakeCorrected()) return false;
        // Levels pair with kPyramidScales by position, so there may be at most as many. Fewer
        // limit only the edges and the reading back.
        for (std::size_t level = 0; level < levels.size(); ++level)
            if (!MakeEdges(kPyramidScales[level]) || !Fetch(kPyramidScales[level], levels[level])) return false;
        return true;
    }

private:
    ZVTexture Texture(const std::string& name, int scale, int mipLevels = 1) {
        return gpu_.CreateTexture(name + "Texture" + std::to_string(scale), frame_.width / scale, frame_.height / scale,
                                  0, kTextureReadWrite, 1, mipLevels);
    }

    // A smaller target makes the sampler read the matching mip level of the input.
    bool MakeGreys() {
        // One mip level for each scale: 1, 2, 4 and 8 match mips 0 to 3.
        ZVTexture input = Texture("input", 1, kPyramidScales.size());
        if (!gpu_.ImageRefToTexture(frame_, input)) return false;
        const int autoLevel = gpu_.GetProgram("auto_level_shader_render", input.autoLevelBlack, input.autoLevelGain);
        return std::ranges::all_of(
            kPyramidScales, [&](int scale) { return gpu_.Execute(autoLevel, {input}, {Texture("grey", scale)}); });
    }

    bool MakeCorrected() {
        // The CPU cuts its kernel off at one and a half sigma, which leaves it this much of the spread.
        constexpr float kSigma = 0.76f * kLightingSigma / kLightingScale;
        // The blur's sigma is 0.76 * 30 / 8 = 2.85 pixels of this eighth-size level.
        const ZVTexture lighting = Texture("lighting", kLightingScale);
        if (!gpu_.Execute(gpu_.GetProgram("gaussian_blur", kSigma), {Texture("grey", kLightingScale)}, {lighting}))
            return false;
        // Relies on the scales ascending by doubling: 2 is copied from 1, 4 from 2 and 8 from 4,
        // each already made.
        return std::ranges::all_of(kPyramidScales, [&](int scale) {
            const ZVTexture corrected = Texture("corrected", scale);
            return scale == 1 ? gpu_.Execute(gpu_.GetProgram("illumination_fix_shader_render"),
                                             {Texture("grey", 1), lighting}, {corrected})
                              : gpu_.Execute(gpu_.GetProgram("copy_shader_render"), {Texture("corrected", scale / 2)},
                                             {corrected});
        });
    }

    bool MakeEdges(int scale) {
        return gpu_.Execute(gpu_.GetProgram("sobel_nosqrt_shader_render"), {Texture("grey", scale)},
                            {Texture("angles", scale), Texture("magnitudes", scale)});
    }

    bool Fetch(int scale, const LevelImages& images) {
        const auto fetch = [&](const char* name, ZVImage& image) {
            if (!gpu_.TextureToPixels(Texture(name, scale), image)) return false;
            image.contentWidth = frame_.contentWidth / scale;
            image.contentHeight = frame_.contentHeight / scale;
            return true;
        };
        // A failure here can leave some images filled. ZVImagesSet then marks none as ready, and
        // the CPU makes them anew.
        return fetch("grey", images.grey) && fetch("corrected", images.corrected) && fetch("angles", images.angles) &&
               fetch("magnitudes", images.magnitudes);
    }

    // Neither is owned; both outlive the temporary Pipeline in PreprocessOnGpu.
    ZVGPUBridge& gpu_;
    const ZVImage& frame_;
};

}  // namespace

bool PreprocessOnGpu(const ZVImage& frame, std::span<const LevelImages> levels) {
    auto gpu = ZVGPUBridge::Init();
    return gpu && Pipeline(*gpu, frame).Run(levels);
}

}  // namespace NSZentrova
