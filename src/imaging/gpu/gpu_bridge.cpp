/*
 * Keeps one process-wide store of textures and programs and runs the programs through the device
 * that a bridge holds. Callers receive handles and indices: asking again for the same name and
 * size, or the same program and parameters, returns what is already there. Execute and the pixel
 * transfers look each handle up in the store before touching the GPU, because a known name
 * requested at another size empties the texture list. Programs are not affected by that and keep
 * their indices.
 */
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

// The name callers ask for; the shader loaded for it is kBlurPass, which Execute draws twice.
constexpr std::string_view kWholeBlur = "gaussian_blur";
constexpr std::string_view kScaleKernel = "scale_bilinear";
constexpr std::string_view kBlurPass = "gaussian_blur_pass_optimized_shader_render";
constexpr float kBlurCutoff = 0.001f;
constexpr int kBackBufferAlignment = 64;  // pixels of a row

enum class Pass { kRender, kBlur, kScale, kCompute };

// One entry for each name and set of parameters. `kernel` is filled only for kCompute and `shader`
// only for the other passes; `taps` stays empty unless the shader is kBlurPass.
struct Program {
    Pass pass = Pass::kRender;
    unsigned shader = 0;
    platform::GpuKernel kernel;
    float value1 = 0;
    float value2 = 0;
    int outBits = 8;
    std::vector<float> taps;
};

// Guarded by the device's lock.
struct Resources {
    struct NamedTexture {
        std::string name;
        ZVTexture handle;
        ZVTextureReadWrite mode = kTextureReadWrite;
        GpuTexture texture;
    };
    std::vector<NamedTexture> textures;  // at the handle's index
    // The next back buffer index to hand out; it returns to 0 whenever the textures are cleared.
    int backBuffers = 0;

    // An empty value records a shader that failed to load, so later requests fail without loading
    // it again.
    std::map<std::string, std::optional<unsigned>, std::less<>> shaders;
    std::map<std::tuple<std::string, float, float, int>, int> programIndices;
    // Only ever appended to, since callers hold positions in it as program numbers.
    std::vector<Program> programs;
};

// The store outlives each bridge, so a later bridge finds the textures and programs of earlier
// ones.
Resources& Shared() {
    static Resources resources;
    return resources;
}

// None unless the handle is that of a texture that still exists.
const Resources::NamedTexture* Find(const ZVTexture& handle) {
    // The pointer returned leads into this vector and holds only until CreateTexture next adds or
    // clears textures.
    const auto& textures = Shared().textures;
    if (handle.index < 0 || handle.index >= std::ssize(textures)) return nullptr;
    const auto& found = textures[handle.index];
    // After a clearing, an old index can belong to a new texture, so the layout is compared as
    // well.
    const bool same = found.handle.width == handle.width && found.handle.height == handle.height &&
                      found.handle.channels == handle.channels;
    return same ? &found : nullptr;
}

bool Readable(ZVTextureReadWrite mode) { return mode == kTextureRead || mode == kTextureReadWrite; }
bool Writable(ZVTextureReadWrite mode) { return mode == kTextureWrite || mode == kTextureReadWrite; }

constexpr int kAnyUse = -1;  // a compute program says itself which images it reads and writes

// Empty unless every handle is good and may be used so: the first `readCount` read, the others written.
std::vector<GpuTexture> Resolve(std::span<const ZVTexture> handles, int readCount) {
    std::vector<GpuTexture> textures;
    for (int i = 0; i < std::ssize(handles); ++i) {
        const auto* found = Find(handles[i]);
        if (!found) return {};
        // With a `readCount` of 1 and two handles, the first must be readable and the second
        // writable. One unsuitable handle rejects the whole list.
        if (readCount != kAnyUse && !(i < readCount ? Readable(found->mode) : Writable(found->mode))) return {};
        textures.push_back(found->texture);
    }
    return textures;
}

// Pairs of offset and weight. A tap between two pixels reads both through the sampler's interpolation.
std::vector<float> ZVMmakeGaussMatrix_1d_Optimized_bySigma(float sigma, float cutoff, int maxTaps) {
    const std::vector<float> weights = ZVMmakeGaussMatrix_1d_bySigma(sigma, cutoff);
    const int middle = static_cast<int>(weights.size()) / 2;
    // One tap is the centre and the rest are shared by the two sides, each covering two pixels: 9
    // taps reach 8 pixels each way.
    const int reach = std::min(middle, (maxTaps - 1) / 2 * 2);
    // Summing only the weights within reach keeps the total at 1 when the tap limit cuts the
    // kernel short.
    const float sum = std::reduce(weights.begin() + middle - reach, weights.begin() + middle + reach + 1);
    std::vector<float> taps{0, weights[middle] / sum};
    for (int offset = 1; offset <= reach; offset += 2) {
        // A pair with weights 0.2 at offset 1 and 0.05 at offset 2 becomes one tap of 0.25 at 1.2.
        // When the reach is odd, the last pixel has no partner and is sampled exactly at its
        // centre.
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

ZVTexture ZVGPUBridge::CreateTexture(std::string_view name, int width, int height, int useBackBuffer,
                                     ZVTextureReadWrite rwMode, int bytesPerPixel, int mipmapsLevel) {
    Resources& shared = Shared();
    // Unnamed textures are never reused: an empty name makes a new one on each call.
    if (const auto old = std::ranges::find(shared.textures, name, &Resources::NamedTexture::name);
        old != shared.textures.end() && !name.empty()) {
        // Only the size is compared; the texture comes back with the mode, layout and levels it
        // was first made with.
        if (old->handle.width == width && old->handle.height == height) return old->handle;
        // Handles are positions in the list, so erasing a single entry would shift those behind
        // it. The whole list goes and numbering restarts at 0.
        for (const auto& texture : shared.textures) device_->DeleteTexture(texture.texture);
        shared.textures.clear();
        shared.backBuffers = 0;
    }
    const bool wide = bytesPerPixel == kOneWideChannel || bytesPerPixel == kTwoWideChannels;
    // 11 becomes 1 channel and 12 becomes 2; other values already are the channel count.
    const int channels = wide ? bytesPerPixel - kOneWideChannel + 1 : bytesPerPixel;
    const bool backed = useBackBuffer != 0 && width % kBackBufferAlignment == 0;
    // Halvings of the shorter side down to 1, counting the full size: 640 x 480 allows 9 levels. A
    // request for 0 or fewer still gets one.
    const int possibleLevels = std::bit_width(static_cast<unsigned>(std::min(width, height)));
    const int levels = std::max(1, std::min(mipmapsLevel, possibleLevels));
    const auto texture = device_->CreateTexture(width, height, levels, channels, wide ? 2 : 1, backed);
    // The default handle has index -1, which Find rejects.
    if (!texture) return {};
    // The index is the place that the push_back below will fill, so nothing may be added in
    // between.
    const ZVTexture handle{.width = width,
                           .height = height,
                           .index = static_cast<int>(shared.textures.size()),
                           .backBufferIndex = backed ? shared.backBuffers++ : -1,
                           .channels = channels};
    shared.textures.push_back({std::string(name), handle, rwMode, *texture});
    return handle;
}

int ZVGPUBridge::GetProgram(std::string_view name, float value1, float value2, int outBits) {
    Resources& shared = Shared();
    const std::tuple key(std::string(name), value1, value2, outBits);
    if (const auto known = shared.programIndices.find(key); known != shared.programIndices.end()) return known->second;

    Program program{.value1 = value1, .value2 = value2, .outBits = outBits};
    // The name decides the route: "_render" anywhere in it, or one of the two ready-made names,
    // means a shader, and anything else a compute kernel.
    const bool isRender = name.find("_render") != std::string_view::npos;
    if (isRender || name == kWholeBlur || name == kScaleKernel) {
        program.pass = name == kWholeBlur ? Pass::kBlur : name == kScaleKernel ? Pass::kScale : Pass::kRender;
        const std::string_view shaderName = name == kWholeBlur ? kBlurPass : name;
        // Shaders are shared by name, so the same one with other values makes a new Program but
        // loads nothing.
        auto shader = shared.shaders.find(shaderName);
        if (shader == shared.shaders.end())
            shader = shared.shaders.emplace(shaderName, device_->LoadProgram(shaderName)).first;
        if (!shader->second) return kNoProgram;
        program.shader = *shader->second;
        // The taps depend on value1, the sigma, and are computed here once instead of at each
        // Execute.
        if (shaderName == kBlurPass)
            program.taps = ZVMmakeGaussMatrix_1d_Optimized_bySigma(value1, kBlurCutoff, GpuParameters::kMostTaps);
    } else {
        const auto kernel = device_->LoadKernel(name);
        // Unlike a failed shader, a failed kernel is not remembered, and the next request tries to
        // load it again.
        if (!kernel) return kNoProgram;
        program.pass = Pass::kCompute;
        program.kernel = *kernel;
    }
    shared.programs.push_back(std::move(program));
    return shared.programIndices[key] = static_cast<int>(shared.programs.size()) - 1;
}

bool ZVGPUBridge::Execute(int program, std::span<const ZVTexture> textures, int inputTexturesCount, bool waitCompletion,
                          const Completion& completion) {
    if (program < 0 || program >= std::ssize(Shared().programs)) return false;
    const Program chosen = Shared().programs[program];
    // How many leading textures must be readable: the caller's count for a fragment program, one
    // for a ready-made pass.
    const int reads = chosen.pass == Pass::kCompute ? kAnyUse : chosen.pass == Pass::kRender ? inputTexturesCount : 1;
    const std::vector<GpuTexture> resolved = Resolve(textures, reads);
    // Also the way out for an empty texture list.
    if (resolved.empty()) return false;
    const std::span<const GpuTexture> all = resolved;

    const auto run = [&]() -> bool {
        switch (chosen.pass) {
            case Pass::kCompute: return device_->Dispatch(chosen.kernel, all);
            case Pass::kRender: {
                // The clamp keeps the split inside the list. Three textures with a count of 2 give
                // two inputs and one output; a count of 3 leaves no output and the draw is
                // refused.
                const auto outputs = all.subspan(std::clamp(inputTexturesCount, 0, int(all.size())));
                // A program made with an `outBits` of 16 can write only to textures with two-byte
                // channels.
                const bool fits = !outputs.empty() && std::ranges::all_of(outputs, [&](const GpuTexture& target) {
                    return target.bytesPerChannel * 8 == chosen.outBits;
                });
                return fits && device_->Draw(chosen.shader, {chosen.value1, chosen.value2, chosen.taps},
                                             all.first(all.size() - outputs.size()), outputs);
            }
            case Pass::kScale:
                return all.size() >= 2 &&
                       device_->Draw(chosen.shader, {chosen.value1}, all.first(1), all.subspan(1, 1));
            // The blur is separable: the first draw goes from the source into a texture between,
            // the second from there into the target. Sigma is not passed on, as it is already
            // contained in the taps.
            case Pass::kBlur: {
                if (all.size() < 2) return false;
                const GpuTexture& target = all[1];
                // Named by size, so that blurs of several sizes do not release each other's textures.
                const std::string rows =
                    "blurRowsTexture" + std::to_string(target.width) + "x" + std::to_string(target.height);
                // The defaults make it read-write with one channel of one byte, so it can be
                // written by the first draw and read by the second.
                const ZVTexture between = CreateTexture(rows, target.width, target.height);
                const auto alongRows = Resolve({&between, 1}, 0);
                if (alongRows.empty()) return false;
                const std::vector<GpuTexture> again = Resolve(textures, 1);  // a new texture may have moved none
                return again.size() >= 2 &&
                       device_->Draw(chosen.shader, {.value2 = 0, .taps = chosen.taps}, {&again[0], 1}, alongRows) &&
                       device_->Draw(chosen.shader, {.value2 = 1, .taps = chosen.taps}, alongRows, {&again[1], 1});
            }
        }
        return false;
    };
    // The timed path returns here without a Finish or Flush of its own, and `waitCompletion` plays
    // no part in it. Without a measured time the callback is not called and the result is false.
    if (completion) {
        const auto seconds = device_->Timed(run);
        if (seconds) completion(program, *seconds);
        return seconds.has_value();
    }
    if (!run()) return false;
    // A caller that does not wait here can do so later through the bridge's waitCompletion, which
    // makes the same Finish call.
    if (waitCompletion)
        device_->Finish();
    else
        device_->Flush();
    return true;
}

bool ZVGPUBridge::Execute(int program, std::initializer_list<ZVTexture> inputs,
                          std::initializer_list<ZVTexture> outputs) {
    std::vector<ZVTexture> textures(inputs);
    textures.insert(textures.end(), outputs);
    // The number of inputs marks where reading ends and writing begins in the joined list.
    return Execute(program, textures, static_cast<int>(inputs.size()));
}

bool ZVGPUBridge::PixelsToTexture(const ZVImage& grey, const ZVTexture& texture) {
    const auto* target = Find(texture);
    // The byte count alone would let a 100 x 200 image into a 200 x 100 texture, so the sides are
    // compared first.
    if (!target || grey.width != target->texture.width || grey.height != target->texture.height) return false;
    return PixelsToTexture(grey.Bytes(), texture);
}

bool ZVGPUBridge::PixelsToTexture(std::span<const uint8_t> bytes, const ZVTexture& texture) {
    const auto* target = Find(texture);
    // An upload must match the texture's size exactly, whereas a download accepts a larger buffer.
    if (!target || bytes.size() != target->texture.Bytes()) return false;
    device_->Upload(bytes.data(), target->texture);
    return true;
}

bool ZVGPUBridge::ImageRefToTexture(const ZVImage& frame, ZVTexture& texture) {
    // Colour is reduced to grey before the levels are measured, so they describe the bytes that
    // are uploaded.
    if (frame.colorFormat == ZVColorFormat::kBGRA) {
        ZVImage grey(frame.width, frame.height);
        ZVExpandImage(frame, grey);
        return ImageRefToTexture(grey, texture);
    }
    const auto levels = ZVImageProcessing_SW_SIMD::GetAutoLevelsData(frame, kEnoughContrast);
    // The offset is in grey levels: 51 becomes 0.2. Both values go into the caller's handle, not
    // the store, so other copies of the handle do not see them.
    texture.autoLevelBlack = levels.offset / 255;
    texture.autoLevelGain = levels.scale;
    return PixelsToTexture(frame, texture);
}

bool ZVGPUBridge::TextureToPixels(const ZVTexture& texture, ZVImage& grey) {
    const auto* source = Find(texture);
    // Equal only for a single channel of one byte; wider layouts must use the overload that takes
    // bytes.
    if (!source || source->texture.Bytes() != std::size_t(source->texture.width) * source->texture.height) return false;
    // The image is resized before the download, so it has changed even when the download then
    // fails.
    grey.Reset(source->texture.width, source->texture.height);
    return device_->Download(source->texture, grey.pixels);
}

bool ZVGPUBridge::TextureToPixels(const ZVTexture& texture, std::span<uint8_t> bytes) {
    const auto* source = Find(texture);
    if (!source || bytes.size() < source->texture.Bytes()) return false;
    return device_->Download(source->texture, bytes.data());
}

}  // namespace NSZentrova
