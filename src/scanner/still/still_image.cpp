// ZentrovaHelper's scans of single pictures.
#include <algorithm>
#include <exception>

#include "platform/dispatch/work_queue.h"
#include "platform/system/system_log.h"
#include "scanner/beep_player.h"
#include "scanner/images/result_images.h"
#include "zentrova_sdk/zentrova_helper.h"

namespace ZentrovaSDK {
namespace {

using namespace NSZentrova::scanner;

constexpr int kMaximumResults = 200;
constexpr double kWidthOfUnscaledLines = 1920;  // the image width at which locationLineWidth holds as it is

struct Answer {
    Results results;
    Thumbnails thumbnails;
    std::optional<Bitmap> image;
};

// The synchronous entry waits its turn when a camera keeps the engine busy.
Results decodeStillImage(const Config& config, const Bitmap& upright) {
    try {
        return iZentrova::decodeImageInMemory(config, iZentrova::CGImageToPixels(upright).data(), upright.width(),
                                              upright.height());
    } catch (const std::exception& error) {
        SystemLog(error.what());
        return {};
    }
}

Answer handleStillImageResults(Results results, const ZentrovaConfig& settings, const Bitmap& upright) {
    if (results.empty()) return {};
    const FrameGeometry geometry{upright.size(), upright.size()};
    const Bitmap bgra = upright.converted(Bitmap::Format::kBgra);  // once, rather than for each thumbnail
    Thumbnails thumbnails = attachResultImages(results, {bgra, bgra, geometry});

    Bitmap image = upright;
    if (settings.locationInImageResultEnabled()) {
        const double lineWidth = std::max(1.0, settings.locationLineWidth() / kWidthOfUnscaledLines * upright.width());
        image = WithOutlines(bgra, results, geometry, settings.locationLineColor(), lineWidth);
    }
    return {std::move(results), std::move(thumbnails), std::move(image)};
}

// The scan works on a copy, so that the application may go on changing its settings.
std::optional<Config> PrepareConfig(const ZentrovaHelper::Settings& settings) {
    const auto config = settings ? settings->decoderConfig() : nullptr;
    if (!config) return std::nullopt;
    const Rect region = settings->getRegionOfInterest().standardized();
    config->setMaximumResultsCount(kMaximumResults);
    config->setRegionOfInterestWithLeft(region.x, region.y, region.width, region.height);
    return *config;
}

}  // namespace

void ZentrovaHelper::scanImage(const Bitmap& image, const Settings& settings,
                               std::shared_ptr<ZentrovaResultDelegate> delegate) {
    WorkQueue::Global().Post(
        [image, settings, config = PrepareConfig(settings), delegate = std::move(delegate)]() mutable {
            Answer answer;
            if (config) {
                const Bitmap upright = image.resizedForScanning().fixOrientation();
                answer = handleStillImageResults(decodeStillImage(*config, upright), *settings, upright);
            }
            // The delegate moves along, so that it is released on the main thread.
            MainLoop::post([answer = std::move(answer), settings, delegate = std::move(delegate)] {
                if (!answer.results.empty()) SignalSuccess(*settings);
                if (delegate) delegate->scanningFinished(answer.results, answer.thumbnails, answer.image);
            });
        });
}

void ZentrovaHelper::scanFromGalleryWithZvrConfig(const Settings& settings,
                                                  std::shared_ptr<ZentrovaResultDelegate> delegate) {
    const auto picker = Application::photoPicker();
    if (!picker) return;
    picker([settings, delegate = std::move(delegate)](const std::optional<Bitmap>& photo) {
        if (photo) scanImage(*photo, settings, delegate);
    });
}

}  // namespace ZentrovaSDK
