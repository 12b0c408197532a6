#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace NSZentrova::platform {

/// A short sound, held in memory and played through SDL. Any thread may use it.
class SystemSound {
public:
    /// None when the file is not a WAV file that can be read.
    static std::optional<SystemSound> Load(const std::filesystem::path& path);

    /// Returns at once; sounds that overlap are mixed. Silent on a machine without audio output.
    void Play() const;

private:
    explicit SystemSound(std::vector<std::uint8_t> samples);

    std::shared_ptr<const std::vector<std::uint8_t>> samples_;
};

}  // namespace NSZentrova::platform
