#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zentrova/export.h"
#include "zentrova_sdk/types.h"

namespace ZentrovaSDK {

/// 1280 x 720, 1920 x 1080 and 3840 x 2160.
enum class ZentrovaResolution { HD, FHD, UHD };

enum class ZentrovaCameraPosition { back, front };

/// A source of camera frames. open() makes one of a V4L2 camera or a video file; an application with frames of its own
/// makes a plain one and calls deliverFrame(), or derives from it. Any thread may use a device.
class ZENTROVA_API CaptureDevice {
public:
    /// From the most to the least preferred. All but the last combine several lenses.
    enum class Type { kTriple, kDualWide, kDual, kWideAngle };

    struct Capabilities {
        std::string name = "camera";
        ZentrovaCameraPosition position = ZentrovaCameraPosition::back;
        Type type = Type::kWideAngle;
        std::vector<ZentrovaResolution> presets{ZentrovaResolution::UHD, ZentrovaResolution::FHD,
                                                ZentrovaResolution::HD};
        bool torch = true;
        bool continuousExposure = true;
        bool continuousFocus = true;
        bool pointOfInterest = true;
        bool stabilization = true;
        double exposureBiasRange = 8;                 ///< in exposure values, either side of 0
        std::vector<double> switchOverZoomFactors{};  ///< where the next lens takes over
        double upscaleThreshold = 1;                  ///< the zoom beyond which pixels are only enlarged
        double maxZoomFactor = 16;
    };

    /// Zoom crops the frames. The rest is only remembered unless the hardware has such a control.
    struct Controls {
        double zoomFactor = 1;
        bool torch = false;
        bool continuousExposure = false;
        bool continuousFocus = false;
        std::optional<Point> pointOfInterest;  ///< for focus and exposure, in fractions of the frame
        bool stabilization = false;
        double exposureBias = 0;
    };

    using FrameSink = std::function<void(const SampleBuffer&)>;

    /// Null when `path` is neither a camera nor a video. A video plays in real time while the device runs; after its
    /// last frame, or when a camera is unplugged, `onEnd` is called on the main thread.
    static std::shared_ptr<CaptureDevice> open(const std::filesystem::path& path, std::function<void()> onEnd = {});

    CaptureDevice();
    explicit CaptureDevice(Capabilities capabilities);
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;
    virtual ~CaptureDevice() = default;

    [[nodiscard]] const Capabilities& capabilities() const { return capabilities_; }
    [[nodiscard]] Controls controls() const { return controls_.get(); }
    [[nodiscard]] std::optional<Error> setControls(const Controls& controls);

    /// Sends frames to `sink`, taking the device from whoever had it. May block; false when the device cannot run.
    bool start(ZentrovaResolution preset, std::shared_ptr<FrameSink> sink);

    /// Given a sink, it does nothing when somebody else has taken the device meanwhile.
    void stop(const std::shared_ptr<FrameSink>& sink = nullptr);

    [[nodiscard]] bool isRunning() const { return sink_.get() != nullptr; }

    /// Hands a frame, in the sensor's landscape orientation, to the sink as zoomed BGRA. Dropped unless running.
    void deliverFrame(const Bitmap& frame);

protected:
    virtual bool startStreaming(Size /*preferredSize*/) { return true; }
    virtual void stopStreaming() {}
    virtual std::optional<Error> applyControls(const Controls& /*controls*/) { return std::nullopt; }

private:
    const Capabilities capabilities_;
    Guarded<Controls> controls_;
    Guarded<std::shared_ptr<FrameSink>> sink_;
    std::mutex startAndStop_;
};

/// The cameras that scanner views choose from, and whether they may. Main thread only.
class ZENTROVA_API Cameras {
public:
    /// Asks the user, then calls `answer` once, on any thread.
    using AccessPrompt = std::function<void(std::function<void(bool granted)> answer)>;

    Cameras() = delete;

    /// /dev/video0 as the back camera, until the application says otherwise.
    static std::vector<std::shared_ptr<CaptureDevice>> available();
    static void setAvailable(std::vector<std::shared_ptr<CaptureDevice>> devices);

    /// Without a prompt, access is granted. With one, it is undecided until the prompt has been answered.
    static void setAccessPrompt(AccessPrompt prompt);

    /// Calls back at once when access is decided, and otherwise on the main thread once the prompt is answered.
    static void requestAccess(std::function<void(bool granted)> callback);
};

}  // namespace ZentrovaSDK
