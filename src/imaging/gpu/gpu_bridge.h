// Named textures and parameterised programs on the GPU, made once and reused from frame to frame.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "foundation/image.h"
#include "platform/gpu/gpu_device.h"

namespace NSZentrova {

// A handle. It stays good until its own name is asked for at another size; after that, operations on it fail.
struct ZVTexture {
    int width = 0;
    int height = 0;
    int index = -1;  // negative for no texture
    // Of the last frame that ImageRefToTexture put into it; the black level runs from 0 to 1.
    float autoLevelBlack = 0;
    float autoLevelGain = 0;
};

// The textures are shared by the whole process, so a bridge keeps other threads waiting for as long as it lives.
class ZVGPUBridge {
public:
    static constexpr int kNoProgram = -1;

    // None when the machine has no usable GPU.
    static std::optional<ZVGPUBridge> Init();

    ZVTexture CreateTexture(std::string_view name, int width, int height, int mipmapsLevel = 1);
    // A shader of resources/shaders, or "gaussian_blur" for both passes of a blur. A blur's value1 is its sigma.
    int GetProgram(std::string_view name, float value1 = 0, float value2 = 0);

    // These return false for a missing program or texture, an image of another size, or a failure of the GPU.
    bool Execute(int program, std::initializer_list<ZVTexture> inputs, std::initializer_list<ZVTexture> outputs);
    bool PixelsToTexture(const ZVImage& grey, const ZVTexture& texture);
    // Takes a frame in any colour format, and measures its levels.
    bool ImageRefToTexture(const ZVImage& frame, ZVTexture& texture);
    bool TextureToPixels(const ZVTexture& texture, ZVImage& grey);
    void waitCompletion() { device_->Finish(); }

private:
    explicit ZVGPUBridge(std::unique_ptr<platform::GpuDevice> device) : device_(std::move(device)) {}

    std::unique_ptr<platform::GpuDevice> device_;
};

}  // namespace NSZentrova
