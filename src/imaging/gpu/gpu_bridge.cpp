#include "imaging/gpu/gpu_bridge.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "imaging/filters.h"
#include "imaging/kernels/kernels.h"

namespace NSZentrova {
namespace {

using platform::GpuParameters;
using platform::GpuTexture;

constexpr std::string_view kWholeBlur = "gaussian_blur";
constexpr std::string_view kBlurPass = "gaussian_blur_pass_optimized_shader_render";
constexpr float kBlurCutoff = 0.001f;

struct Program {
    unsigned shader = 0;
    float value1 = 0;
    float value2 = 0;
    std::vector<float> taps;
    bool bothPasses = false;
};

// Guarded by the device's lock.
struct Resources {
    struct NamedTexture {
        std::string name;
        int index = 0;  // never given out twice, so a stale handle finds nothing
        GpuTexture texture;
    };
    std::vector<NamedTexture> textures;
    int nextTextureIndex = 0;

    std::map<std::string, std::optional<unsigned>, std::less<>> shaders;
    std::map<std::tuple<std::string, float, float>, int> programIndices;
    std::vector<Program> programs;
};

Resources& Shared() {
    static Resources resources;
    return resources;
}

// Empty unless every handle is good.
std::vector<GpuTexture> Resolve(std::initializer_list<ZVTexture> handles) {
    std::vector<GpuTexture> textures;
    for (const ZVTexture& handle : handles) {
        const auto found = std::ranges::find(Shared().textures, handle.index, &Resources::NamedTexture::index);
        if (found == Shared().textures.end()) return {};
        textures.push_back(found->texture);
    }
    return textures;
}

// Pairs of offset and weight. A tap between two pixels reads both through the sampler's interpolation.
std::vector<float> ZVMmakeGaussMatrix_1d_Optimized_bySigma(float sigma, float cutoff, int maxTaps) {
    const std::vector<float> weights = ZVMmakeGaussMatrix_1d_bySigma(sigma, cutoff);
    const int middle = static_cast<int>(weights.size()) / 2;
    const int reach = std::min(middle, (maxTaps - 1) / 2 * 2);
    const float sum = std::reduce(weights.begin() + middle - reach, weights.begin() + middle + reach + 1);
    std::vector<float> taps{0, weights[middle] / sum};
    for (int offset = 1; offset <= reach; offset += 2) {
        const float outer = offset < reach ? weights[middle + offset + 1] : 0;
        const float both = weights[middle + offset] + outer;
        for (const float side : {-1.f, 1.f}) taps.insert(taps.end(), {side * (offset + outer / both), both / sum});
    }
    return taps;
}

}  // namespace

std::optional<ZVGPUBridge> ZVGPUBridge::Init() {
    auto device = platform::GpuDevice::Acquire();
    if (!device) return std::nullopt;
    return ZVGPUBridge(std::move(device));
}

ZVTexture ZVGPUBridge::CreateTexture(std::string_view name, int width, int height, int mipmapsLevel) {
    auto& textures = Shared().textures;
    if (const auto old = std::ranges::find(textures, name, &Resources::NamedTexture::name);
        old != textures.end() && !name.empty()) {
        if (old->texture.width == width && old->texture.height == height) return {width, height, old->index};
        device_->DeleteTexture(old->texture);
        textures.erase(old);
    }
    const int possibleLevels = std::bit_width(static_cast<unsigned>(std::min(width, height)));
    const auto texture = device_->CreateTexture(width, height, std::max(1, std::min(mipmapsLevel, possibleLevels)));
    if (!texture) return {};
    textures.push_back({std::string(name), Shared().nextTextureIndex++, *texture});
    return {width, height, textures.back().index};
}

int ZVGPUBridge::GetProgram(std::string_view name, float value1, float value2) {
    Resources& shared = Shared();
    const std::tuple key(std::string(name), value1, value2);
    if (const auto known = shared.programIndices.find(key); known != shared.programIndices.end()) return known->second;

    const std::string_view shaderName = name == kWholeBlur ? kBlurPass : name;
    auto shader = shared.shaders.find(shaderName);
    if (shader == shared.shaders.end())
        shader = shared.shaders.emplace(shaderName, device_->LoadProgram(shaderName)).first;
    if (!shader->second) return kNoProgram;

    Program program{.shader = *shader->second, .value1 = value1, .value2 = value2, .bothPasses = name == kWholeBlur};
    if (shaderName == kBlurPass)
        program.taps = ZVMmakeGaussMatrix_1d_Optimized_bySigma(value1, kBlurCutoff, GpuParameters::kMostTaps);
    shared.programs.push_back(std::move(program));
    return shared.programIndices[key] = static_cast<int>(shared.programs.size()) - 1;
}

bool ZVGPUBridge::Execute(int program, std::initializer_list<ZVTexture> inputs,
                          std::initializer_list<ZVTexture> outputs) {
    const std::vector<GpuTexture> sources = Resolve(inputs);
    const std::vector<GpuTexture> targets = Resolve(outputs);
    if (program < 0 || program >= std::ssize(Shared().programs) || sources.empty() || targets.empty()) return false;
    const Program& chosen = Shared().programs[program];
    if (!chosen.bothPasses)
        return device_->Draw(chosen.shader, {chosen.value1, chosen.value2, chosen.taps}, sources, targets);

    const auto alongRows = Resolve({CreateTexture("blurRowsTexture", targets.front().width, targets.front().height)});
    return device_->Draw(chosen.shader, {.value2 = 0, .taps = chosen.taps}, sources, alongRows) &&
           device_->Draw(chosen.shader, {.value2 = 1, .taps = chosen.taps}, alongRows, targets);
}

bool ZVGPUBridge::PixelsToTexture(const ZVImage& grey, const ZVTexture& texture) {
    const auto target = Resolve({texture});
    if (target.empty() || grey.width != target[0].width || grey.height != target[0].height) return false;
    device_->Upload(grey.pixels, target[0]);
    return true;
}

bool ZVGPUBridge::ImageRefToTexture(const ZVImage& frame, ZVTexture& texture) {
    if (frame.colorFormat == ZVColorFormat::kBGRA) {
        ZVImage grey(frame.width, frame.height);
        ZVExpandImage(frame, grey);
        return ImageRefToTexture(grey, texture);
    }
    const auto levels = ZVImageProcessing_SW_SIMD::GetAutoLevelsData(frame, kEnoughContrast);
    texture.autoLevelBlack = levels.offset / 255;
    texture.autoLevelGain = levels.scale;
    return PixelsToTexture(frame, texture);
}

bool ZVGPUBridge::TextureToPixels(const ZVTexture& texture, ZVImage& grey) {
    const auto source = Resolve({texture});
    if (source.empty()) return false;
    grey.Reset(source[0].width, source[0].height);
    return device_->Download(source[0], grey.pixels);
}

}  // namespace NSZentrova
