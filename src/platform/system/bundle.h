// The files that ship with the libraries: models, OCR data, shaders, templates and the beep.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace NSZentrova::platform {

/// The folder that resources/ was installed to. It is found relative to the binary that holds this code, so a build
/// tree and an installed tree both work wherever they are moved. Empty when there is no such folder.
const std::filesystem::path& BundlePath();

/// The file with this name, such as "beep.wav" or "models/detector.onnx". None when it does not exist or when the name
/// would lead outside the bundle.
std::optional<std::filesystem::path> FindResource(std::string_view name);

}  // namespace NSZentrova::platform
