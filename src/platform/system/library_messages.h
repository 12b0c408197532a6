// The sound and display libraries that SDL loads write their notes to the standard error of whichever program runs
// them: ALSA a line for each device it looks for on a machine without a sound card, Wayland's client that it found no
// compositor. SDL reports the failures themselves, and we report them in our own words or fall back.
#pragma once

#include <dlfcn.h>

#include <cstdarg>

namespace NSZentrova::platform {

// Sets a message handler of a shared library that SDL loads later, if the library is there. The library is kept
// loaded, so that the handler stays set.
template <class Handler>
void SetHandlerIn(const char* library, const char* setter, Handler handler) {
    void* loaded = dlopen(library, RTLD_LAZY | RTLD_GLOBAL);
    if (loaded == nullptr) return;
    if (void* set = dlsym(loaded, setter)) reinterpret_cast<void (*)(Handler)>(set)(handler);
}

inline void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                            const char* /*format*/, ...) {}
inline void DropWaylandMessage(const char* /*format*/, va_list /*arguments*/) {}

inline void QuietAlsa() {
    static const bool kQuiet = [] {
        SetHandlerIn("libasound.so.2", "snd_lib_error_set_handler", &DropAlsaMessage);
        return true;
    }();
    (void)kQuiet;
}

inline void QuietWayland() {
    static const bool kQuiet = [] {
        SetHandlerIn("libwayland-client.so.0", "wl_log_set_handler_client", &DropWaylandMessage);
        return true;
    }();
    (void)kQuiet;
}

}  // namespace NSZentrova::platform
