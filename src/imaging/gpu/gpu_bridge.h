// Named textures and parameterised programs on the GPU, made once and reused from frame to frame.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/image.h"
#include "platform/gpu/gpu_device.h"

namespace NSZentrova {

// A handle. Asking for a name at another size releases every texture, and the handles given out before go bad.
struct ZVTexture {
    int width = 0;
    int height = 0;
    int index = -1;            // negative for no texture
    int backBufferIndex = -1;  // of the buffer that read-back goes through, -1 for none
    int reserved = 0;
    int channels = 1;
    // Of the last frame that ImageRefToTexture put into it; the black level runs from 0 to 1.
    float autoLevelBlack = 0;
    float autoLevelGain = 0;
};

// What the programs may do with a texture.
enum ZVTextureReadWrite { kTextureRead = 0, kTextureWrite = 1, kTextureReadWrite = 2 };

// Below 11 the number of one-byte channels; 11 and 12 one and two channels of two bytes.
inline constexpr int kOneWideChannel = 11;
inline constexpr int kTwoWideChannels = 12;

// The textures are shared by the whole process, so a bridge keeps other threads waiting for as long as it lives.
class ZVGPUBridge {
public:
    static constexpr int kNoProgram = -1;

    // None when the machine has no usable GPU.
    static std::optional<ZVGPUBridge> Init();

    // A back buffer is made only for widths that are a multiple of 64. All zero for a layout the GPU cannot hold.
    ZVTexture CreateTexture(std::string_view name, int width, int height, int useBackBuffer = 0,
                            ZVTextureReadWrite rwMode = kTextureReadWrite, int bytesPerPixel = 1, int mipmapsLevel = 1);
    // NAME_render is a fragment program of resources/shaders that writes outBits per channel; "gaussian_blur" (value1
    // the sigma) and "scale_bilinear" (value1 the scale) are ready-made passes; any other name is a compute program
    // of resources/shaders.
    int GetProgram(std::string_view name, float value1 = 0, float value2 = 0, int outBits = 8);

    // Seconds of GPU time of the pass.
    using Completion = std::function<void(int program, double seconds)>;
    // A fragment program reads the first `inputTexturesCount` textures and writes the others; a ready-made pass reads
    // the first and writes the second; a compute program gets them all as images and runs over the last one's pixels.
    // These return false for a missing program or texture, a texture the program may not read or write, an image
    // of another size, or a failure of the GPU.
    bool Execute(int program, std::span<const ZVTexture> textures, int inputTexturesCount, bool waitCompletion = false,
                 const Completion& completion = {});
    bool Execute(int program, std::initializer_list<ZVTexture> inputs, std::initializer_list<ZVTexture> outputs);
    bool PixelsToTexture(const ZVImage& grey, const ZVTexture& texture);
    // The texture's bytes: rows top down, channels interleaved, two-byte values in the machine's order.
    bool PixelsToTexture(std::span<const uint8_t> bytes, const ZVTexture& texture);
    // Takes a frame in any colour format, and measures its levels.
    bool ImageRefToTexture(const ZVImage& frame, ZVTexture& texture);
    bool TextureToPixels(const ZVTexture& texture, ZVImage& grey);
    bool TextureToPixels(const ZVTexture& texture, std::span<uint8_t> bytes);
    void waitCompletion() { device_->Finish(); }

private:
    explicit ZVGPUBridge(std::unique_ptr<platform::GpuDevice> device) : device_(std::move(device)) {}

    std::unique_ptr<platform::GpuDevice> device_;
};

}  // namespace NSZentrova
