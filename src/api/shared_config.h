#pragma once

#include <mutex>
#include <utility>

#include "model/config.h"

namespace NSZentrova {

// The engine settings behind one public Config and all its per-decoder handles.
class SharedConfig {
public:
    // Holds the lock for as long as it lives, which is usually one expression.
    class Access {
    public:
        Access(std::mutex& mutex, Config& settings) : lock_(mutex), settings_(settings) {}
        Config* operator->() const { return &settings_; }
        Config& operator*() const { return settings_; }
        SpecificConfig& operator[](int decoderType) const { return settings_[DecoderType{decoderType}]; }

    private:
        std::lock_guard<std::mutex> lock_;
        Config& settings_;
    };

    explicit SharedConfig(Config settings) : settings_(std::move(settings)) {}

    Access Lock() { return {mutex_, settings_}; }

private:
    std::mutex mutex_;
    Config settings_;
};

}  // namespace NSZentrova
