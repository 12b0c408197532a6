#include "platform/gpu/gpu_device.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <array>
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

std::optional<Context> CreateContext() {
    constexpr EGLint kVersion3[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    Context made{eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)};
    if (made.display == EGL_NO_DISPLAY) made.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (eglInitialize(made.display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_ES_API))
        made.context = eglCreateContext(made.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kVersion3);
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

bool AttachShader(GLuint program, GLenum kind, const std::string& file) {
    const auto path = FindResource("shaders/" + file);
    if (!path) return false;
    std::ifstream stream(*path);
    const std::string source(std::istreambuf_iterator<char>(stream), {});
    const char* text = source.c_str();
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

std::optional<GpuTexture> GpuDevice::CreateTexture(int width, int height, int mipLevels) {
    GpuTexture texture{0, width, height, mipLevels};
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexStorage2D(GL_TEXTURE_2D, mipLevels, GL_R8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() == GL_NO_ERROR) return texture;
    DeleteTexture(texture);
    return std::nullopt;
}

void GpuDevice::DeleteTexture(const GpuTexture& texture) { glDeleteTextures(1, &texture.name); }

std::optional<unsigned> GpuDevice::LoadProgram(std::string_view name) {
    const GLuint program = glCreateProgram();
    const auto failure = Build(program, std::string(name));
    if (!failure) return program;
    SystemLog(*failure);
    glDeleteProgram(program);
    return std::nullopt;
}

void GpuDevice::Upload(const uint8_t* pixels, const GpuTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RED, GL_UNSIGNED_BYTE, pixels);
    if (texture.mipLevels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

bool GpuDevice::Download(const GpuTexture& texture, uint8_t* pixels) {
    if (!AttachTargets({&texture, 1})) return false;
    // Four channels are the only layout that every driver reads back. The lock guards the buffer.
    static std::vector<uint8_t> rgba;
    const std::size_t count = static_cast<std::size_t>(texture.width) * texture.height;
    rgba.resize(std::max(rgba.size(), 4 * count));
    glReadPixels(0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (std::size_t i = 0; i < count; ++i) pixels[i] = rgba[4 * i];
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

void GpuDevice::Finish() { glFinish(); }

}  // namespace NSZentrova::platform
