// The GPU, as far as image processing needs it: textures of one or two channels of one or two bytes, fragment and
// compute programs, on OpenGL ES 3.1 without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    int channels = 1;
    int bytesPerChannel = 1;
    unsigned backBuffer = 0;  // a buffer that read-back goes through, or 0

    std::size_t Bytes() const { return std::size_t(width) * height * channels * bytesPerChannel; }
};

// A compute program and the size of its work groups.
struct GpuKernel {
    unsigned program = 0;
    int groupWidth = 1;
    int groupHeight = 1;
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
    // Channels are 1 or 2, of 1 or 2 bytes. A back buffer holds the texture's bytes on their way back.
    std::optional<GpuTexture> CreateTexture(int width, int height, int mipLevels, int channels = 1,
                                            int bytesPerChannel = 1, bool withBackBuffer = false);
    void DeleteTexture(const GpuTexture& texture);
    // Compiles shaders/NAME.frag of the resource bundle.
    std::optional<unsigned> LoadProgram(std::string_view name);
    // Compiles shaders/NAME.comp.
    std::optional<GpuKernel> LoadKernel(std::string_view name);

    // `pixels` are the texture's Bytes(), rows top down, channels interleaved, two-byte values in the machine's order.
    // Uploading also makes the mip levels.
    void Upload(const uint8_t* pixels, const GpuTexture& texture);
    bool Download(const GpuTexture& texture, uint8_t* pixels);
    // Runs the program once for each pixel of the outputs, which have one size.
    bool Draw(unsigned program, const GpuParameters& parameters, std::span<const GpuTexture> inputs,
              std::span<const GpuTexture> outputs);
    // Runs the kernel over the last texture, with every texture bound as image i at its position i.
    bool Dispatch(const GpuKernel& kernel, std::span<const GpuTexture> textures);
    // Measures the GPU time of what `work` submits, waiting for it; in seconds, or none when the work fails.
    std::optional<double> Timed(const std::function<bool()>& work);
    void Flush();
    void Finish();

private:
    explicit GpuDevice(std::unique_lock<std::mutex> lock) : lock_(std::move(lock)) {}

    std::unique_lock<std::mutex> lock_;
};

}  // namespace NSZentrova::platform
