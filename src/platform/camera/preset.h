/*
 * Maps a capture preset to a frame size in pixels; presets other than UHD and FHD get 1280 x 720.
 */
#pragma once

#include "zentrova_sdk/capture_device.h"

namespace NSZentrova::platform {

constexpr ZentrovaSDK::Size SizeOfPreset(ZentrovaSDK::ZentrovaResolution preset) {
    switch (preset) {
        case ZentrovaSDK::ZentrovaResolution::UHD: return {3840, 2160};
        case ZentrovaSDK::ZentrovaResolution::FHD: return {1920, 1080};
        default: return {1280, 720};
    }
}

}  // namespace NSZentrova::platform
