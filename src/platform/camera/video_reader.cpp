/*
 * Reads video files and V4L2 cameras through FFmpeg and returns each frame as a BGRA bitmap with
 * its time in seconds. Opening sets up the input first and then a decoder for its best video
 * stream; after that, Next() alternates between taking frames from the decoder and feeding it
 * packets. Files and cameras differ only in the input format and the options they open with.
 */
#include "platform/camera/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <map>
#include <string>

namespace NSZentrova::platform {
namespace {

using ZentrovaSDK::Bitmap;
using Options = std::map<std::string, std::string>;

// FFmpeg's free functions take the address of a pointer and clear it; here that is the local
// parameter, so the owning pointer is not touched.
template <class T, void (*Free)(T**)>
struct Deleter {
    void operator()(T* object) const { Free(&object); }
};
template <class T, void (*Free)(T**)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

class FFmpegReader final : public VideoReader {
public:
    static std::unique_ptr<VideoReader> Open(const std::string& url, const AVInputFormat* format,
                                             const Options& options) {
        av_log_set_level(AV_LOG_FATAL);  // failures are reported by value
        auto reader = std::make_unique<FFmpegReader>();
        // OpenDecoder() looks for its stream in the input, so the order matters. On failure the
        // reader's members release whatever was opened.
        if (!reader->OpenInput(url, format, options) || !reader->OpenDecoder()) return nullptr;
        return reader;
    }

    std::optional<Frame> Next() override {
        // One packet may yield no frame or several, so the decoder is emptied before it is fed
        // again.
        while (true) {
            const int status = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (status == 0) return Frame{ToBgra(), Time()};
            if (status == AVERROR_EOF || !FeedDecoder()) return std::nullopt;
        }
    }

private:
    bool OpenInput(const std::string& url, const AVInputFormat* format, const Options& options) {
        AVDictionary* dictionary = nullptr;
        for (const auto& [key, value] : options) av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
        AVFormatContext* input = nullptr;
        avformat_open_input(&input, url.c_str(), format, &dictionary);
        // Opening leaves the options it did not recognise in the dictionary, which has to be freed
        // either way.
        av_dict_free(&dictionary);
        input_.reset(input);
        // A failed open leaves the pointer null, so its status need not be kept.
        return input && avformat_find_stream_info(input, nullptr) >= 0;
    }

    bool OpenDecoder() {
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (index < 0) return false;
        // Belongs to input_ and is valid only as long as that is.
        stream_ = input_->streams[index];
        decoder_.reset(avcodec_alloc_context3(codec));
        // The packet and the frame were allocated with the object; this is where a failed
        // allocation is noticed. A stream of unknown width is refused too.
        return decoder_ && packet_ && frame_ && stream_->codecpar->width > 0 &&
               avcodec_parameters_to_context(decoder_.get(), stream_->codecpar) >= 0 &&
               avcodec_open2(decoder_.get(), codec, nullptr) >= 0;
    }

    // False once the decoder has been told that the input is over. A damaged packet is only skipped.
    bool FeedDecoder() {
        // At the end of the input, an empty packet makes the decoder give out the frames it still
        // holds. That succeeds once; a second attempt returns an error and so ends Next().
        if (av_read_frame(input_.get(), packet_.get()) < 0) return avcodec_send_packet(decoder_.get(), nullptr) == 0;
        if (packet_->stream_index == stream_->index) avcodec_send_packet(decoder_.get(), packet_.get());
        av_packet_unref(packet_.get());
        return true;
    }

    Bitmap ToBgra() {
        const int width = frame_->width;
        const int height = frame_->height;
        // The call reuses the old context if size and format are unchanged and otherwise frees it,
        // so ownership is given up before and taken back after.
        scaler_.reset(sws_getCachedContext(scaler_.release(), width, height, static_cast<AVPixelFormat>(frame_->format),
                                           width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_) return {};

        constexpr std::size_t kVectorOvershoot = 64;  // the scaler writes whole vectors past the end of a row
        // Starting with a size_t keeps the product from overflowing int. A 1920 x 1080 frame takes
        // 8294400 bytes.
        const std::size_t size = std::size_t{4} * width * height;
        std::vector<std::uint8_t> pixels(size + kVectorOvershoot);
        const std::array<std::uint8_t*, 4> planes{pixels.data()};
        const std::array<int, 4> strides{4 * width};
        sws_scale(scaler_.get(), frame_->data, frame_->linesize, 0, height, planes.data(), strides.data());
        // Cuts off the spare bytes, so that the bitmap holds exactly `height` rows of 4 * width
        // bytes.
        pixels.resize(size);
        return {Bitmap::Format::kBgra, width, height, std::move(pixels)};
    }

    // A raw stream has no time stamps, so its frames follow each other at the nominal rate.
    std::chrono::duration<double> Time() {
        // A stamp of 9000 in units of 1/90000 second gives 0.1. Without stamps, 25 frames per
        // second count up as 0.04, 0.08 and so on; with no rate either, the last time is repeated.
        if (frame_->best_effort_timestamp != AV_NOPTS_VALUE)
            seconds_ = static_cast<double>(frame_->best_effort_timestamp) * av_q2d(stream_->time_base);
        else if (stream_->avg_frame_rate.num > 0)
            seconds_ += 1 / av_q2d(stream_->avg_frame_rate);
        return std::chrono::duration<double>(seconds_);
    }

    Owned<AVFormatContext, avformat_close_input> input_;
    Owned<AVCodecContext, avcodec_free_context> decoder_;
    Owned<AVPacket, av_packet_free> packet_{av_packet_alloc()};
    Owned<AVFrame, av_frame_free> frame_{av_frame_alloc()};
    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> scaler_{nullptr, sws_freeContext};
    const AVStream* stream_ = nullptr;
    double seconds_ = 0;
};

}  // namespace

std::unique_ptr<VideoReader> VideoReader::OpenFile(const std::filesystem::path& path) {
    // Neither the name nor a playlist inside the file may lead to the network.
    return FFmpegReader::Open("file:" + path.string(), nullptr, {{"protocol_whitelist", "file"}});
}

std::unique_ptr<VideoReader> VideoReader::OpenCamera(const std::filesystem::path& path,
                                                     ZentrovaSDK::Size preferredSize) {
    // Capture formats come from libavdevice and are found by name only once they are registered.
    avdevice_register_all();
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    if (!v4l2) return nullptr;
    const std::string size = std::to_string(static_cast<int>(preferredSize.width)) + "x" +
                             std::to_string(static_cast<int>(preferredSize.height));
    // Most USB cameras reach their full frame rate only when they compress.
    auto reader = FFmpegReader::Open(path, v4l2, {{"video_size", size}, {"input_format", "mjpeg"}});
    // A camera that cannot be opened with compressed frames is tried again with the format left to
    // the driver.
    return reader ? std::move(reader) : FFmpegReader::Open(path, v4l2, {{"video_size", size}});
}

}  // namespace NSZentrova::platform
