#include "platform/gpu/gpu_device.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl31.h>
// The extensions' names: 16-bit channels and the GPU's clock.
#include <GLES2/gl2ext.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/bundle.h"
#include "platform/system/system_log.h"

namespace NSZentrova::platform {
namespace {

constexpr std::array<GLenum, 2> kAttachments{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};

// Never destroyed: by the time static objects go, the driver may have gone.
struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    bool MakeCurrent(EGLContext current) const {
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, current);
    }
};

// Compute programs need 3.1; without it, fragment programs still run on 3.0.
std::optional<Context> CreateContext() {
    constexpr EGLint kVersion31[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    constexpr EGLint kVersion3[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    Context made{eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)};
    if (made.display == EGL_NO_DISPLAY) made.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (eglInitialize(made.display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_ES_API)) {
        made.context = eglCreateContext(made.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kVersion31);
        if (made.context == EGL_NO_CONTEXT)
            made.context = eglCreateContext(made.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kVersion3);
    }
    if (made.context == EGL_NO_CONTEXT || !made.MakeCurrent(made.context)) {
        SystemLog("Failed to find the command queue.");
        return std::nullopt;
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
    return made;
}

const std::optional<Context>& SharedContext() {
    static const std::optional<Context> context = CreateContext();
    return context;
}

struct Format {
    GLenum internal;
    GLenum layout;
    GLenum type;
};
Format FormatOf(int channels, int bytesPerChannel) {
    const bool wide = bytesPerChannel == 2;
    if (channels == 2)
        return {wide ? GLenum{GL_RG16_EXT} : GLenum{GL_RG8}, GL_RG,
                wide ? GLenum{GL_UNSIGNED_SHORT} : GLenum{GL_UNSIGNED_BYTE}};
    return {wide ? GLenum{GL_R16_EXT} : GLenum{GL_R8}, GL_RED,
            wide ? GLenum{GL_UNSIGNED_SHORT} : GLenum{GL_UNSIGNED_BYTE}};
}

// The GPU's own clock, where the driver offers one.
struct TimerQueries {
    PFNGLGENQUERIESEXTPROC gen = nullptr;
    PFNGLDELETEQUERIESEXTPROC remove = nullptr;
    PFNGLBEGINQUERYEXTPROC begin = nullptr;
    PFNGLENDQUERYEXTPROC end = nullptr;
    PFNGLGETQUERYOBJECTUI64VEXTPROC result = nullptr;

    bool Exist() const { return gen && remove && begin && end && result; }
};
const TimerQueries& Timers() {
    static const TimerQueries timers{
        reinterpret_cast<PFNGLGENQUERIESEXTPROC>(eglGetProcAddress("glGenQueriesEXT")),
        reinterpret_cast<PFNGLDELETEQUERIESEXTPROC>(eglGetProcAddress("glDeleteQueriesEXT")),
        reinterpret_cast<PFNGLBEGINQUERYEXTPROC>(eglGetProcAddress("glBeginQueryEXT")),
        reinterpret_cast<PFNGLENDQUERYEXTPROC>(eglGetProcAddress("glEndQueryEXT")),
        reinterpret_cast<PFNGLGETQUERYOBJECTUI64VEXTPROC>(eglGetProcAddress("glGetQueryObjectui64vEXT"))};
    return timers;
}

std::optional<std::string> ReadResource(const std::string& file) {
    const auto path = FindResource("shaders/" + file);
    if (!path) return std::nullopt;
    std::ifstream stream(*path);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

bool AttachShader(GLuint program, GLenum kind, const std::string& file) {
    const auto source = ReadResource(file);
    if (!source) return false;
    const char* text = source->c_str();
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);  // goes with the program
    return true;
}

// What went wrong, if anything did.
std::optional<std::string> Build(GLuint program, const std::string& name) {
    if (!AttachShader(program, GL_VERTEX_SHADER, "vertexShader.vert") ||
        !AttachShader(program, GL_FRAGMENT_SHADER, name + ".frag"))
        return "Failed to find " + name + " function.";
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return std::nullopt;
    std::array<char, 1024> log{};
    glGetProgramInfoLog(program, log.size(), nullptr, log.data());
    return "Failed to created rendering pipeline state object, error " + std::string(log.data()) + ".";
}

bool AttachTargets(std::span<const GpuTexture> targets) {
    if (targets.empty() || targets.size() > kAttachments.size()) return false;
    for (std::size_t i = 0; i < kAttachments.size(); ++i)
        glFramebufferTexture2D(GL_FRAMEBUFFER, kAttachments[i], GL_TEXTURE_2D, i < targets.size() ? targets[i].name : 0,
                               0);
    glDrawBuffers(targets.size(), kAttachments.data());
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

std::unique_ptr<GpuDevice> GpuDevice::Acquire() {
    static std::mutex mutex;
    std::unique_lock lock(mutex);
    const auto& shared = SharedContext();
    if (!shared || !shared->MakeCurrent(shared->context)) return nullptr;
    return std::unique_ptr<GpuDevice>(new GpuDevice(std::move(lock)));
}

GpuDevice::~GpuDevice() {
    if (const auto& shared = SharedContext()) shared->MakeCurrent(EGL_NO_CONTEXT);
}

std::optional<GpuTexture> GpuDevice::CreateTexture(int width, int height, int mipLevels, int channels,
                                                   int bytesPerChannel, bool withBackBuffer) {
    if ((channels != 1 && channels != 2) || (bytesPerChannel != 1 && bytesPerChannel != 2)) return std::nullopt;
    GpuTexture texture{0, width, height, mipLevels, channels, bytesPerChannel};
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexStorage2D(GL_TEXTURE_2D, mipLevels, FormatOf(channels, bytesPerChannel).internal, width, height);
    if (withBackBuffer) {
        glGenBuffers(1, &texture.backBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, texture.backBuffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(texture.Bytes()), nullptr, GL_STREAM_READ);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() == GL_NO_ERROR) return texture;
    DeleteTexture(texture);
    return std::nullopt;
}

void GpuDevice::DeleteTexture(const GpuTexture& texture) {
    glDeleteTextures(1, &texture.name);
    if (texture.backBuffer) glDeleteBuffers(1, &texture.backBuffer);
}

std::optional<unsigned> GpuDevice::LoadProgram(std::string_view name) {
    const GLuint program = glCreateProgram();
    const auto failure = Build(program, std::string(name));
    if (!failure) return program;
    SystemLog(*failure);
    glDeleteProgram(program);
    return std::nullopt;
}

std::optional<GpuKernel> GpuDevice::LoadKernel(std::string_view name) {
    const std::string file = std::string(name) + ".comp";
    const auto source = ReadResource(file);
    if (!source) {
        SystemLog("Failed to find " + std::string(name) + " function.");
        return std::nullopt;
    }
    const GLuint program = glCreateProgram();
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source->c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::array<char, 1024> log{};
        glGetProgramInfoLog(program, log.size(), nullptr, log.data());
        SystemLog("Failed to created pipeline state object for program " + std::string(name) + ", error " +
                  std::string(log.data()) + ".");
        glDeleteProgram(program);
        return std::nullopt;
    }
    std::array<GLint, 3> group{1, 1, 1};
    glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, group.data());
    return GpuKernel{program, group[0], group[1]};
}

void GpuDevice::Upload(const uint8_t* pixels, const GpuTexture& texture) {
    const Format format = FormatOf(texture.channels, texture.bytesPerChannel);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, format.layout, format.type, pixels);
    if (texture.mipLevels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

// Straight into the caller's layout where the driver reads that, through the back buffer when there is one; else as
// four channels, the layout that every driver reads back.
bool GpuDevice::Download(const GpuTexture& texture, uint8_t* pixels) {
    if (!AttachTargets({&texture, 1})) return false;
    const Format format = FormatOf(texture.channels, texture.bytesPerChannel);
    GLint readLayout = 0;
    GLint readType = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readLayout);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (GLenum(readLayout) == format.layout && GLenum(readType) == format.type) {
        if (!texture.backBuffer) {
            glReadPixels(0, 0, texture.width, texture.height, format.layout, format.type, pixels);
            return glGetError() == GL_NO_ERROR;
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, texture.backBuffer);
        glReadPixels(0, 0, texture.width, texture.height, format.layout, format.type, nullptr);
        const auto bytes = static_cast<GLsizeiptr>(texture.Bytes());
        const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
        if (mapped) std::memcpy(pixels, mapped, bytes);
        const bool unmapped = mapped && glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return unmapped && glGetError() == GL_NO_ERROR;
    }
    // The lock guards the buffer.
    static std::vector<uint8_t> rgba;
    const std::size_t count = static_cast<std::size_t>(texture.width) * texture.height;
    const std::size_t value = texture.bytesPerChannel;
    rgba.resize(std::max(rgba.size(), 4 * count * value));
    glReadPixels(0, 0, texture.width, texture.height, GL_RGBA, format.type, rgba.data());
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(pixels + i * texture.channels * value, &rgba[4 * i * value], texture.channels * value);
    return glGetError() == GL_NO_ERROR;
}

bool GpuDevice::Draw(unsigned program, const GpuParameters& parameters, std::span<const GpuTexture> inputs,
                     std::span<const GpuTexture> outputs) {
    if (!AttachTargets(outputs)) return false;
    glUseProgram(program);
    // Setting a uniform that the program lacks does nothing.
    const auto uniform = [program](const std::string& name) { return glGetUniformLocation(program, name.c_str()); };
    const int tapCount = static_cast<int>(parameters.taps.size() / 2);
    glUniform1f(uniform("value1"), parameters.value1);
    glUniform1f(uniform("value2"), parameters.value2);
    glUniform1i(uniform("tapCount"), tapCount);
    glUniform2fv(uniform("taps"), tapCount, parameters.taps.data());
    for (int i = 0; i < std::ssize(inputs); ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, inputs[i].name);
        glUniform1i(uniform("input" + std::to_string(i)), i);
    }
    glViewport(0, 0, outputs.front().width, outputs.front().height);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return glGetError() == GL_NO_ERROR;
}

bool GpuDevice::Dispatch(const GpuKernel& kernel, std::span<const GpuTexture> textures) {
    if (textures.empty()) return false;
    glUseProgram(kernel.program);
    for (std::size_t i = 0; i < textures.size(); ++i)
        glBindImageTexture(i, textures[i].name, 0, GL_FALSE, 0, GL_READ_WRITE,
                           FormatOf(textures[i].channels, textures[i].bytesPerChannel).internal);
    const auto groups = [](int size, int group) { return static_cast<GLuint>((size + group - 1) / group); };
    glDispatchCompute(groups(textures.back().width, kernel.groupWidth),
                      groups(textures.back().height, kernel.groupHeight), 1);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    return glGetError() == GL_NO_ERROR;
}

std::optional<double> GpuDevice::Timed(const std::function<bool()>& work) {
    const TimerQueries& timers = Timers();
    if (!timers.Exist()) {
        const auto start = std::chrono::steady_clock::now();
        if (!work()) return std::nullopt;
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    GLuint query = 0;
    timers.gen(1, &query);
    timers.begin(GL_TIME_ELAPSED_EXT, query);
    const bool done = work();
    timers.end(GL_TIME_ELAPSED_EXT);
    GLuint64 nanoseconds = 0;
    timers.result(query, GL_QUERY_RESULT_EXT, &nanoseconds);  // waits for the work
    timers.remove(1, &query);
    if (!done) return std::nullopt;
    return static_cast<double>(nanoseconds) * 1e-9;
}

void GpuDevice::Flush() { glFlush(); }

void GpuDevice::Finish() { glFinish(); }

}  // namespace NSZentrova::platform
