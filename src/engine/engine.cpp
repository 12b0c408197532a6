/*
 * Checks each picture at the door and then decodes it in one of two ways. The synchronous entry
 * holds a task of the shared queue and runs the frame on the calling thread. The asynchronous ones
 * wrap configuration, picture and callback into a request, whose decode step fills the results
 * that its deliver step hands over. Pictures are borrowed on both ways, so the caller's pixels
 * must outlive the decoding.
 */
#include "engine/engine.h"

#include <iostream>

#include "engine/decoding_queue.h"
#include "engine/dispatch.h"
#include "engine/readers/document_readers.h"
#include "foundation/vin.h"
#include "linear/deblur/template_bank.h"
#include "matrix/dots/dots_info.h"
#include "model/options.h"

namespace NSZentrova {

ConfigResponse CreateConfig() {
    auto config = std::make_shared<Config>();
    linear::Templates::PrepareTemplatesFor(*config);
    ZVFFTInitTables();
    PrepareIdDocuments(options::lazyInitialization != 0);
    return {0, "OK", std::move(config)};
}

}  // namespace NSZentrova

namespace Zentrova {
namespace {

using namespace NSZentrova;

// Both sides and their product are bounded: 32768 x 8192 is exactly 2^28 pixels and passes, while
// 32768 x 8193 is refused. The format test is a range, so it depends on the order of the
// enumerators from kGrey to kBGRA.
bool IsUsable(const uint8_t* pixels, int width, int height, ZVColorFormat format) {
    return pixels != nullptr && width > 0 && height > 0 && width <= kLongestSide && height <= kLongestSide &&
           int64_t{width} * height <= kMostPixels && format >= ZVColorFormat::kGrey && format <= ZVColorFormat::kBGRA;
}

bool Enqueue(const Config& config, ZVImage input, ResultCallback callback, bool mayWait) {
    struct Request {
        Config config;
        ZVImage input;
        ResultCallback callback;
        std::vector<BaseResult> results;
    };
    // Both steps hold the same request, which is how the results written by one reach the other,
    // and it lives until the last of them is gone.
    const auto request = std::make_shared<Request>(Request{config, std::move(input), std::move(callback)});
    return DecodingQueue::Shared().Submit(
        // An engine thread has no caller to throw to, and the frame is owed its callback.
        {.decode =
             [request] {
                 // After a logged failure the results are empty, and the callback still runs with
                 // them.
                 request->results = DecodeOrLog([&] { return DecodeFrame(request->config, request->input); });
             },
         .deliver =
             [request] {
                 // Calling an empty std::function would throw, so a frame queued without a
                 // callback just drops its results.
                 if (request->callback) request->callback(std::move(request->results));
             }},
        mayWait);
}

}  // namespace

std::vector<BaseResult> DecodeOrLog(const std::function<std::vector<BaseResult>()>& decode) {
    try {
        return decode();
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
    } catch (const char* error) {  // how the big-integer arithmetic fails
        std::cerr << error << '\n';
    }
    return {};
}

std::vector<BaseResult> DecodeImageMemory(const Config& config, const uint8_t* pixels, int width, int height,
                                          ZVColorFormat colorFormat) {
    if (!IsUsable(pixels, width, height, colorFormat)) return {};
    // Held until the function is left, so the task stays taken for the whole decode and is
    // released even when DecodeFrame throws.
    const DecodingQueue::Task task(DecodingQueue::Shared());
    return DecodeFrame(config, ZVImage::Borrow(pixels, width, height, colorFormat));
}

int DecodeImageMemoryAsync(const Config& config, const uint8_t* pixels, int width, int height,
                           ZVColorFormat colorFormat, ResultCallback callback, bool force) {
    if (!IsUsable(pixels, width, height, colorFormat)) return kRefused;
    if (Enqueue(config, ZVImage::Borrow(pixels, width, height, colorFormat), std::move(callback), force))
        return kQueued;
    // Reached only when the queue turned the frame down; an unusable picture is refused above
    // without the pause, and in neither case does the callback run.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // callers retry in a loop
    return kRefused;
}

int DecodeImageInGPUAsync(const Config& config, const uint8_t* pixels, int width, int height, ZVColorFormat colorFormat,
                          ResultCallback callback) {
    if (!IsUsable(pixels, width, height, colorFormat)) return kRefused;
    return Enqueue(config, ZVImage::Borrow(pixels, width, height, colorFormat), std::move(callback), false) ? kQueued
                                                                                                            : kRefused;
}

bool IsDecoderBusy() { return DecodingQueue::Shared().IsBusy(); }

std::string GetLibVersion() { return ZENTROVA_VERSION; }

bool IsStringVINCompliant(std::string_view text, int checkLevel) {
    // Only level 1 corrects; every other value, such as 0 or 2, compares exactly.
    return VIN(text, checkLevel == 1 ? VIN::Mode::kCorrectOcr : VIN::Mode::kExact).isValid();
}

}  // namespace Zentrova
