/*
 * Finds the resource folder once, by trying a few places relative to the binary that holds this
 * code, and resolves resource names to files inside it. A lookup that fails gives an empty path or
 * none.
 */
#include "platform/system/bundle.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

namespace NSZentrova::platform {
namespace {

namespace fs = std::filesystem;

fs::path FolderOfThisBinary() {
    Dl_info info{};
    link_map* binary = nullptr;
    // The address of a function in this file leads to the library it was linked into, whichever
    // program loaded that.
    dladdr1(reinterpret_cast<void*>(&FolderOfThisBinary), &info, reinterpret_cast<void**>(&binary), RTLD_DL_LINKMAP);
    const bool isSharedLibrary = binary && binary->l_name[0] != '\0';  // the program itself has no name here
    std::error_code ignored;
    return fs::canonical(isSharedLibrary ? binary->l_name : "/proc/self/exe", ignored).parent_path();
}

fs::path LocateBundle() {
    const fs::path folder = FolderOfThisBinary();
    // Beside the libraries of a build tree, above its test programs, or where the installation puts it.
    for (const char* relative : {"share/zentrova", "../share/zentrova", ZENTROVA_LIBRARY_TO_RESOURCES}) {
        std::error_code ignored;
        if (fs::is_directory(folder / relative, ignored)) return (folder / relative).lexically_normal();
    }
    return {};
}

// Compares whole components: "models/../../x" is refused, "a..b" is not.
bool StaysInside(const fs::path& name) { return name.is_relative() && std::count(name.begin(), name.end(), "..") == 0; }

}  // namespace

const fs::path& BundlePath() {
    static const fs::path kPath = LocateBundle();
    return kPath;
}

std::optional<fs::path> FindResource(std::string_view name) {
    // The system ends a path at its first null character, so a name that holds one would stand for
    // a different file.
    if (BundlePath().empty() || name.find('\0') != std::string_view::npos || !StaysInside(name)) return std::nullopt;
    fs::path path = BundlePath() / name;
    std::error_code ignored;
    if (!fs::is_regular_file(path, ignored)) return std::nullopt;
    return path;
}

}  // namespace NSZentrova::platform
