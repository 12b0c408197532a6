// The decoding half of iZentrova.
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "engine/engine.h"
#include "zentrova/zentrova.h"

namespace ZentrovaCore {

// The limits are declared in both the public and the engine's interface. Changing only one of them
// stops the build here.
static_assert(iZentrova::kLongestSide == Zentrova::kLongestSide && iZentrova::kMostPixels == Zentrova::kMostPixels);

namespace {

using NSZentrova::BaseResult;
using NSZentrova::DecoderType;
using NSZentrova::ZVColorFormat;

// What a request was made with. Holding it keeps a camera frame alive.
struct Input {
    // Stays empty for requests made from a bare pixel pointer, so their callbacks receive no
    // image.
    std::optional<Image> image;
    SampleBuffer sampleBuffer;
};

using Callback = std::function<void(Results, const Input&)>;

// Adapts a public callback to the common Callback type by picking the one member of Input that it
// wants. An empty callback must stay empty: wrapped in the lambda it would look callable to
// Submit, and calling it would throw std::bad_function_call.
template <class PublicCallback, class Field>
Callback Passing(Field Input::*field, PublicCallback callback) {
    if (!callback) return {};
    return [field, callback = std::move(callback)](Results results, const Input& input) {
        callback(std::move(results), input.*field);
    };
}

// The callbacks of pending requests. None is run or destroyed under the lock, so each may make further requests.
class Callbacks {
public:
    // Never destroyed, because the engine finishes its frames while the process exits.
    static Callbacks& Shared() {
        static Callbacks& callbacks = *new Callbacks;
        return callbacks;
    }

    int Add(Callback callback) {
        const std::lock_guard lock(mutex_);
        // Ids count up from 0. The counter is unsigned because it may then wrap around without
        // undefined behaviour.
        const auto id = static_cast<int>(counter_++);
        pending_[id].swap(callback);
        return id;
    }

    // The old callback ends up in the parameter, which outlives the lock guard, so its destructor
    // runs unlocked. An id without an entry gets one.
    void Replace(int id, Callback callback) {
        const std::lock_guard lock(mutex_);
        pending_[id].swap(callback);
    }

    // Removes the entry as it hands it over, so of two competing callers only one gets the
    // callback. An unknown id gives an empty one.
    Callback Take(int id) {
        const std::lock_guard lock(mutex_);
        auto entry = pending_.extract(id);
        return entry ? std::move(entry.mapped()) : Callback{};
    }

private:
    std::mutex mutex_;
    std::map<int, Callback> pending_;
    unsigned counter_ = 0;
};

// Keeps the order of the records; no records give an empty list.
Results Wrap(const std::vector<BaseResult>& records) {
    Results results(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) results[i].setBaseResult(records[i]);
    return results;
}

enum class Route { kCpu, kGpu };

// Registers the callback, then queues the pixels on the chosen route. The engine is handed only
// the id, not the callback, so the callback can still be replaced or removed while decoding runs.
int Submit(const NSZentrova::Config& config, const Image& pixels, Route route, Input input, Callback callback) {
    // This must come before the engine is called, as the answer may arrive on another thread
    // before that call returns.
    const int id = Callbacks::Shared().Add(std::move(callback));
    // The closure owns the input, which keeps a camera frame's memory valid for as long as the
    // engine holds the closure.
    auto resultCallback = [id, input = std::move(input)](const std::vector<BaseResult>& records) {
        if (const Callback pending = Callbacks::Shared().Take(id)) pending(Wrap(records), input);
    };
    const auto format = static_cast<ZVColorFormat>(pixels.colorFormat());
    const int status = route == Route::kGpu
                           ? Zentrova::DecodeImageInGPUAsync(config, pixels.pixels(), pixels.width(), pixels.height(),
                                                             format, std::move(resultCallback))
                           : Zentrova::DecodeImageMemoryAsync(config, pixels.pixels(), pixels.width(), pixels.height(),
                                                              format, std::move(resultCallback));
    // A request that was not queued gets no answer, so its callback is dropped here without being
    // run. Otherwise it would stay in the map.
    if (status != Zentrova::kQueued) Callbacks::Shared().Take(id);
    return status;
}

// The engine knows packed rows only, so the padding of each row becomes columns.
Image AsImage(const PixelBuffer& frame) {
    const std::uint8_t* pixels = frame.plane.get();
    switch (frame.format) {
        // BGRA takes four bytes per pixel: rows of 4352 bytes become 1088 columns, even if only
        // 1080 of them show the picture. The extra columns are on the right, so coordinates in the
        // results still fit the frame.
        case PixelFormat::kBgra: return {pixels, frame.bytesPerRow / 4, frame.height, ColorFormat::kBgra};
        case PixelFormat::kBiPlanarFullRange:
        case PixelFormat::kBiPlanarVideoRange: return {pixels, frame.bytesPerRow, frame.height, ColorFormat::kLuma};
        default: return {pixels, frame.bytesPerRow, frame.height, ColorFormat::kGrey};
    }
}

// Frames go to the GPU if the global option asks for it or if only documents and text are being
// read. The check for an empty list is needed because all_of is true for one. With kIDDocument and
// one barcode type enabled, the global option decides.
Route RouteForFrames(const NSZentrova::Config& config) {
    const auto enabled = config.GetEnabledDecoders();
    const bool documentsOnly = !enabled.empty() && std::ranges::all_of(enabled, [](DecoderType type) {
        return type == DecoderType::kIDDocument || type == DecoderType::kOCRText;
    });
    return documentsOnly || Config::getGlobalOption(Config::kUseGPU) != 0 ? Route::kGpu : Route::kCpu;
}

}  // namespace

Results iZentrova::decodeImageInMemory(const Config& config, const std::uint8_t* pixels, int width, int height,
                                       ColorFormat colorFormat) {
    // As the engine does for a frame it decodes on its own threads.
    return Wrap(Zentrova::DecodeOrLog([&] {
        return Zentrova::DecodeImageMemory(config.getZvConfig(), pixels, width, height,
                                           static_cast<ZVColorFormat>(colorFormat));
    }));
}

int iZentrova::decodeImageInMemoryAsync(const Config& config, const std::uint8_t* pixels, int width, int height,
                                        ColorFormat colorFormat, ImageCallback callback) {
    return Submit(config.getZvConfig(), {pixels, width, height, colorFormat}, Route::kCpu, {},
                  Passing(&Input::image, std::move(callback)));
}

int iZentrova::decodeImageInMemoryAsync(const Config& config, const std::uint8_t* pixels, int width, int height,
                                        ImageCallback callback) {
    return decodeImageInMemoryAsync(config, pixels, width, height, ColorFormat::kGrey, std::move(callback));
}

// The image travels along in Input and comes back to the callback with the results.
int iZentrova::decodeImageAsync(const Config& config, const Image& image, ImageCallback callback) {
    return Submit(config.getZvConfig(), image, Route::kCpu, {.image = image},
                  Passing(&Input::image, std::move(callback)));
}

int iZentrova::decodeSampleBufferAsync(const Config& config, const SampleBuffer& sampleBuffer,
                                       SampleBufferCallback callback) {
    // Refused before anything is registered, so the callback is not run.
    if (!sampleBuffer.imageBuffer) return Zentrova::kRefused;
    // One snapshot serves both the choice of route and the decoding, so a change made meanwhile
    // cannot make the two disagree.
    const NSZentrova::Config settings = config.getZvConfig();
    return Submit(settings, AsImage(*sampleBuffer.imageBuffer), RouteForFrames(settings),
                  {.sampleBuffer = sampleBuffer}, Passing(&Input::sampleBuffer, std::move(callback)));
}

// Meant for ids of image requests. For a sample buffer request the callback would run with an
// empty image, because that member of its Input was not filled.
void iZentrova::addImageCallbackForId(ImageCallback callback, int callbackId) {
    Callbacks::Shared().Replace(callbackId, Passing(&Input::image, std::move(callback)));
}

void iZentrova::addSampleBufferCallbackForId(SampleBufferCallback callback, int callbackId) {
    Callbacks::Shared().Replace(callbackId, Passing(&Input::sampleBuffer, std::move(callback)));
}

// Does not stop the decoding. When the answer comes, the lookup in Submit finds nothing and the
// results are dropped.
void iZentrova::removeCallbackForId(int callbackId) { Callbacks::Shared().Take(callbackId); }

bool iZentrova::IsDecoderBusy() { return Zentrova::IsDecoderBusy(); }

std::string iZentrova::GetLibVersion() { return Zentrova::GetLibVersion(); }

bool iZentrova::IsStringVINCompliant(const std::string& text, int checkLevel) {
    return Zentrova::IsStringVINCompliant(text, checkLevel);
}

}  // namespace ZentrovaCore
