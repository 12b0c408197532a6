#include "platform/recognition/module.h"

#include <dlfcn.h>

#include <stdexcept>

#include "platform/system/bundle.h"

namespace NSZentrova::platform {

void* FindModuleEntry(const char* module, const char* entry) {
    // Without the bundle the path would be relative, and code would be loaded from the working directory.
    if (BundlePath().empty()) throw std::runtime_error("the library's resources were not found");
    const auto file = (BundlePath() / ZENTROVA_RESOURCES_TO_MODULES / module).lexically_normal().concat(".so");
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* function = library ? dlsym(library, entry) : nullptr;
    if (!function) throw std::runtime_error(dlerror());
    return function;
}

}  // namespace NSZentrova::platform
