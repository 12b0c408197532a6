// The engine's entry points. All may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/image.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// A configuration with every decoder disabled.
ConfigResponse CreateConfig();

}  // namespace NSZentrova

namespace Zentrova {

using NSZentrova::BaseResult;
using NSZentrova::Config;
using NSZentrova::ZVColorFormat;

// Runs a decode, and gives no results where it fails, with the reason on standard error: for callers that have no
// caller to throw to. A failure is an exception or the big-integer arithmetic's plain text.
std::vector<BaseResult> DecodeOrLog(const std::function<std::vector<BaseResult>()>& decode);

// What the asynchronous entries return.
inline constexpr int kQueued = 0;
inline constexpr int kRefused = -1;

// Runs once for each frame that was queued, on an engine thread and under no lock, with the frame's task already
// free for the next one. It must not throw. Whatever it captures lives until it has run.
using ResultCallback = std::function<void(std::vector<BaseResult>)>;

// The largest frame: every pixel offset, padding and four-byte pixels included, stays within an int.
inline constexpr int kLongestSide = 1 << 15;
inline constexpr int64_t kMostPixels = int64_t{1} << 28;

// Pixels are rows back to back and are never written. Null pixels, impossible sizes and unknown formats give no result.

// Decodes on the calling thread, first waiting for a free task. Throws std::runtime_error when "OCR Text" is enabled
// but cannot run.
std::vector<BaseResult> DecodeImageMemory(const Config& config, const uint8_t* pixels, int width, int height,
                                          ZVColorFormat colorFormat = ZVColorFormat::kGrey);

// Queues the frame with a copy of the configuration; the pixels are read in place until the callback runs. When every
// task is busy it pauses for a millisecond and refuses, unless `force` lets the frame wait in one of the queue's slots.
int DecodeImageMemoryAsync(const Config& config, const uint8_t* pixels, int width, int height,
                           ZVColorFormat colorFormat, ResultCallback callback, bool force = false);

// The same for a camera frame on its way to the GPU or the document decoders: it refuses without a pause. Whether the
// GPU pre-processes a frame is a matter of the global options, for every entry.
int DecodeImageInGPUAsync(const Config& config, const uint8_t* pixels, int width, int height, ZVColorFormat colorFormat,
                          ResultCallback callback);

bool IsDecoderBusy();
std::string GetLibVersion();
// Level 0 takes the text as it stands; level 1 forgives the usual OCR confusions.
bool IsStringVINCompliant(std::string_view text, int checkLevel);

}  // namespace Zentrova
