#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "zentrova_sdk/types.h"

namespace NSZentrova::platform {

/// The frames of a video file or a V4L2 camera, through FFmpeg.
class VideoReader {
public:
    struct Frame {
        ZentrovaSDK::Bitmap picture;         ///< BGRA
        std::chrono::duration<double> time;  ///< from an arbitrary origin
    };

    /// Both give null on failure. A camera comes as close to `preferredSize` as it can.
    static std::unique_ptr<VideoReader> OpenFile(const std::filesystem::path& path);
    static std::unique_ptr<VideoReader> OpenCamera(const std::filesystem::path& path, ZentrovaSDK::Size preferredSize);

    VideoReader() = default;
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;
    virtual ~VideoReader() = default;

    /// None at the end. A camera blocks until it has a frame.
    virtual std::optional<Frame> Next() = 0;
};

}  // namespace NSZentrova::platform
