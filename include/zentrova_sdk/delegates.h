// How the scanner library talks to an application. Delegates are held weakly and called on the main thread.
#pragma once

#include <optional>
#include <vector>

#include "zentrova/export.h"
#include "zentrova_sdk/capture_device.h"
#include "zentrova_sdk/types.h"

namespace ZentrovaSDK {

using Thumbnails = std::vector<Bitmap>;

class ZENTROVA_API ZentrovaResultDelegate {
public:
    virtual ~ZentrovaResultDelegate() = default;

    /// The settings decide whether there are thumbnails and an image. Outside AR mode, thumbnail i shows result i.
    virtual void scanningFinished(const Results& results, const std::optional<Thumbnails>& thumbnails,
                                  const std::optional<Bitmap>& image) = 0;
};

class ZENTROVA_API ZentrovaPreviewFramesDelegate {
public:
    virtual ~ZentrovaPreviewFramesDelegate() = default;

    /// Every camera frame, before any decoding.
    virtual void cameraFrameReceivedWithSampleBuffer(const SampleBuffer& /*sampleBuffer*/) {}
};

class ZENTROVA_API ZentrovaPerformanceDelegate {
public:
    virtual ~ZentrovaPerformanceDelegate() = default;

    /// Once a second: how many frames arrived, and how many were decoded, in that second.
    virtual void performanceReceivedWithFps(float /*fps*/, float /*dps*/) {}
};

/// Hears of changed settings. A ZentrovaView takes this role for the settings that it is given.
class ZENTROVA_API ZentrovaConfigChangeDelegate {
public:
    virtual ~ZentrovaConfigChangeDelegate() = default;

    virtual void didChangeUISetting() = 0;
    virtual void didChangeCameraResolutionWithResolution(ZentrovaResolution resolution) = 0;
    virtual void didChangeARSetting() = 0;
};

}  // namespace ZentrovaSDK
