// The capture devices that CaptureDevice::open() makes.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <thread>
#include <utility>

#include "platform/camera/video_reader.h"
#include "zentrova_sdk/capture_device.h"
#include "zentrova_sdk/main_loop.h"

namespace ZentrovaSDK {
namespace {

using NSZentrova::platform::VideoReader;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Delivers a reader's frames at the pace of their time stamps, for as long as it lives.
class Playback {
public:
    Playback(VideoReader& reader, CaptureDevice& device, const std::function<void()>& onEnd)
        : thread_([this, &reader, &device, onEnd] {
              // A stopped playback does not report an end; a finished one reports it on the main
              // thread.
              if (Play(reader, device) && onEnd) MainLoop::post(onEnd);
          }) {}
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Wakes the thread from its wait and returns once it has finished, so no frame is delivered
    // afterwards. It has to run on another thread, since a thread cannot join itself.
    ~Playback() {
        {
            // Changing the flag under the lock keeps the wake-up from slipping in between the
            // waiting thread's check and its sleep.
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    // A longer gap between time stamps is a fault of the file.
    static constexpr Seconds kLongestGap{10};

    // False when it was stopped before the end.
    bool Play(VideoReader& reader, CaptureDevice& device) {
        std::optional<Seconds> previous;
        Clock::time_point due;
        while (const auto frame = reader.Next()) {
            // The clock starts at the first frame, whatever its time stamp, so a file resumed in
            // the middle plays at once.
            if (!previous) due = Clock::now();
            // Time stamps 1.00, 1.04, 0.90 and 60.00 give gaps of 0, 0.04, 0 and 10 seconds: the
            // first has no predecessor, a step back counts as none, and a long jump is cut.
            const Seconds gap = std::clamp(frame->time - previous.value_or(frame->time), Seconds{0}, kLongestGap);
            // Adding to the due time instead of sleeping for the gap keeps delays from piling up;
            // a late frame is delivered without waiting.
            due += std::chrono::duration_cast<Clock::duration>(gap);
            previous = frame->time;
            if (!SleepUntil(due)) return false;
            device.deliverFrame(frame->picture);
        }
        return true;
    }

    // True when the time has come, false when playback was stopped. A time already past still
    // checks the flag, so even late frames notice a stop.
    bool SleepUntil(Clock::time_point time) {
        std::unique_lock lock(mutex_);
        return !wake_.wait_until(lock, time, [this] { return stopped_; });
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    // Declared last, because the thread starts during construction and uses the members above.
    std::thread thread_;
};

// Goes on from where it was stopped.
class VideoFile final : public CaptureDevice {
public:
    VideoFile(const std::filesystem::path& path, std::unique_ptr<VideoReader> reader, std::function<void()> onEnd)
        : CaptureDevice({.name = path, .torch = false}), reader_(std::move(reader)), onEnd_(std::move(onEnd)) {}

private:
    bool startStreaming(Size /*preferredSize*/) override {
        // The reader outlives each playback and keeps its position, which is what makes a restart
        // continue. The frame that was waiting for its time when playback stopped is not shown
        // again.
        playback_.emplace(*reader_, *this, onEnd_);
        return true;
    }

    void stopStreaming() override { playback_.reset(); }

    std::unique_ptr<VideoReader> reader_;
    std::function<void()> onEnd_;
    // Declared after the reader, so that it is destroyed first and its thread has ended before the
    // reader goes.
    std::optional<Playback> playback_;
};

// Streams through a VideoReader that opens the device anew for each start, and keeps a descriptor
// of its own for the controls, which therefore also work while nothing is streaming.
class V4l2Camera final : public CaptureDevice {
public:
    V4l2Camera(const std::filesystem::path& path, std::function<void()> onEnd)
        : CaptureDevice({.name = path}),
          onEnd_(std::move(onEnd)),
          descriptor_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;
    ~V4l2Camera() override {
        if (descriptor_ >= 0) close(descriptor_);
    }

    // Also false when the constructor could not open the device, since the query fails on a
    // descriptor of -1.
    [[nodiscard]] bool Answers() const {
        v4l2_capability capability{};
        return ioctl(descriptor_, VIDIOC_QUERYCAP, &capability) == 0;
    }

private:
    bool startStreaming(Size preferredSize) override {
        // The name in the capabilities doubles as the device path, so it must stay the path given
        // to the constructor.
        reader_ = VideoReader::OpenCamera(capabilities().name, preferredSize);
        if (reader_) playback_.emplace(*reader_, *this, onEnd_);
        return reader_ != nullptr;
    }

    void stopStreaming() override {
        // The playback thread reads from the reader, so it has to end before the reader is
        // released.
        playback_.reset();
        reader_.reset();
    }

    std::optional<Error> applyControls(const Controls& wanted) override {
        // These are still the old values, since setControls() stores the new ones after this
        // returns. Only differences go to the driver; the zoom is left out because deliverFrame()
        // applies it to the picture.
        const Controls current = controls();
        if (wanted.torch != current.torch)
            Set(V4L2_CID_FLASH_LED_MODE, wanted.torch ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE);
        if (wanted.continuousFocus != current.continuousFocus) Set(V4L2_CID_FOCUS_AUTO, wanted.continuousFocus);
        if (wanted.stabilization != current.stabilization) Set(V4L2_CID_IMAGE_STABILIZATION, wanted.stabilization);
        if (wanted.exposureBias != current.exposureBias) SetExposureBias(wanted.exposureBias);
        return std::nullopt;
    }

    // A camera without the control refuses, which leaves the value merely remembered.
    void Set(std::uint32_t id, int value) const {
        v4l2_control control{.id = id, .value = value};
        ioctl(descriptor_, VIDIOC_S_CTRL, &control);
    }

    // The driver offers a menu of biases in thousandths of an exposure value.
    void SetExposureBias(double bias) const {
        v4l2_queryctrl menu{.id = V4L2_CID_AUTO_EXPOSURE_BIAS};
        if (ioctl(descriptor_, VIDIOC_QUERYCTRL, &menu) != 0) return;
        int nearest = menu.default_value;
        double smallestError = std::numeric_limits<double>::infinity();
        for (int index = menu.minimum; index <= menu.maximum; ++index) {
            v4l2_querymenu entry{.id = menu.id, .index = static_cast<std::uint32_t>(index)};
            // A menu may have gaps, so an index that the driver refuses is passed over. If it
            // refuses them all, the default stays chosen.
            if (ioctl(descriptor_, VIDIOC_QUERYMENU, &entry) != 0) continue;
            // With entries of -1000, 0 and 1000, a bias of 0.4 has errors of 1.4, 0.4 and 0.6, so
            // index 1 wins. In a tie the lower index stays.
            const double error = std::abs(static_cast<double>(entry.value) / 1000 - bias);
            if (error < smallestError) {
                smallestError = error;
                nearest = index;
            }
        }
        // The control takes the index of the menu entry, not the bias itself.
        Set(menu.id, nearest);
    }

    std::function<void()> onEnd_;
    int descriptor_;
    std::unique_ptr<VideoReader> reader_;
    std::optional<Playback> playback_;
};

}  // namespace

std::shared_ptr<CaptureDevice> CaptureDevice::open(const std::filesystem::path& path, std::function<void()> onEnd) {
    std::error_code ignored;
    // A path that cannot be examined counts as no character device and goes on to OpenFile().
    if (std::filesystem::is_character_file(path, ignored)) {
        auto camera = std::make_shared<V4l2Camera>(path, std::move(onEnd));
        return camera->Answers() ? camera : nullptr;
    }
    auto reader = VideoReader::OpenFile(path);
    return reader ? std::make_shared<VideoFile>(path, std::move(reader), std::move(onEnd)) : nullptr;
}

}  // namespace ZentrovaSDK
