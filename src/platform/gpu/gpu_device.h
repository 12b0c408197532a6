// The GPU, as far as image processing needs it: one-byte textures and fragment programs, on OpenGL ES 3 without a
// window.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace NSZentrova::platform {

struct GpuTexture {
    unsigned name = 0;
    int width = 0;
    int height = 0;
    int mipLevels = 1;
};

// What a program may declare as uniforms, under these names. Its textures are input0, input1 and so on.
struct GpuParameters {
    static constexpr int kMostTaps = 128;

    float value1 = 0;
    float value2 = 0;
    std::span<const float> taps;  // pairs of offset and weight; their number is `tapCount`
};

// The process's one GPU context, held by one thread for the life of this object. Failures go to the system log.
class GpuDevice {
public:
    // Waits for other users. Null when the machine has no usable GPU.
    static std::unique_ptr<GpuDevice> Acquire();
    ~GpuDevice();

    // Textures and programs belong to the context and outlive this object.
    std::optional<GpuTexture> CreateTexture(int width, int height, int mipLevels);
    void DeleteTexture(const GpuTexture& texture);
    // Compiles shaders/NAME.frag of the resource bundle.
    std::optional<unsigned> LoadProgram(std::string_view name);

    // `pixels` are width x height bytes. Uploading also makes the mip levels.
    void Upload(const uint8_t* pixels, const GpuTexture& texture);
    bool Download(const GpuTexture& texture, uint8_t* pixels);
    // Runs the program once for each pixel of the outputs, which have one size.
    bool Draw(unsigned program, const GpuParameters& parameters, std::span<const GpuTexture> inputs,
              std::span<const GpuTexture> outputs);
    void Finish();

private:
    explicit GpuDevice(std::unique_lock<std::mutex> lock) : lock_(std::move(lock)) {}

    std::unique_lock<std::mutex> lock_;
};

}  // namespace NSZentrova::platform
