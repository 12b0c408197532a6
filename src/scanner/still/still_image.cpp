// ZentrovaHelper's scans of single pictures.
#include <algorithm>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/dispatch/work_queue.h"
#include "platform/system/system_log.h"
#include "scanner/beep_player.h"
#include "scanner/images/result_images.h"
#include "zentrova_sdk/zentrova_helper.h"

namespace ZentrovaSDK {
namespace {

using namespace NSZentrova::scanner;
using ZentrovaCore::Image;

constexpr int kMaximumResults = 200;
constexpr double kWidthOfUnscaledLines = 1920;  // the image width at which locationLineWidth holds as it is

struct Answer {
    Results results;
    Thumbnails thumbnails;
    std::optional<Bitmap> image;
};

// Whatever the results, the delegate hears of them on the main thread, where it is also released.
void Deliver(Answer answer, std::shared_ptr<ZentrovaResultDelegate> delegate) {
    MainLoop::post([answer = std::move(answer), delegate = std::move(delegate)] {
        if (delegate) delegate->scanningFinished(answer.results, answer.thumbnails, answer.image);
    });
}

Answer handleStillImageResults(Results results, const ZentrovaConfig& settings, const Bitmap& upright) {
    if (results.empty()) return {};
    SignalSuccess(settings);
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

// The scan works on a copy, so that what it reads does not depend on when a worker comes to it while the application
// goes on changing its settings.
std::optional<Config> PrepareConfig(const ZentrovaHelper::Settings& settings) {
    const auto config = settings ? settings->decoderConfig() : nullptr;
    if (!config) return std::nullopt;
    const Rect region = settings->getRegionOfInterest().standardized();
    config->setMaximumResultsCount(kMaximumResults);
    config->setRegionOfInterestWithLeft(region.x, region.y, region.width, region.height);
    return *config;
}

// On a worker. The engine decodes the picture on its own thread and answers there, unless a camera keeps it busy:
// then the scan waits its turn, where a refusal would tell the application that the picture holds nothing.
void decodeStillImage(const Bitmap& prepared, const Config& config, const ZentrovaHelper::Settings& settings,
                      std::shared_ptr<ZentrovaResultDelegate> delegate) {
    auto upright = std::make_shared<const Bitmap>(prepared.fixOrientation());
    if (upright->isEmpty()) return Deliver({}, std::move(delegate));
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(iZentrova::CGImageToPixels(*upright));
    // Whichever way the picture is decoded, the delegate moves on from here to the main thread.
    auto pending = std::make_shared<std::shared_ptr<ZentrovaResultDelegate>>(std::move(delegate));
    const auto answer = [settings, upright, pending](Results results) {
        Deliver(handleStillImageResults(std::move(results), *settings, *upright), std::move(*pending));
    };
    // What the answer holds is let go before the decode counts as done, so that nothing of it is left once the main
    // loop is idle. The captures of a lambda go in no set order; the members of a struct do.
    struct Decoding {
        MainLoop::ExpectedWork expected = MainLoop::expectWork();
        std::shared_ptr<const std::vector<std::uint8_t>> pixels;
        std::remove_const_t<decltype(answer)> reply;
    };
    try {
        const int status = iZentrova::decodeImageAsync(
            config, Image(pixels->data(), upright->width(), upright->height()),
            [decoding = Decoding{.pixels = pixels, .reply = answer}](
                Results results, const std::optional<Image>& /*image*/) { decoding.reply(std::move(results)); });
        if (status < 0)
            answer(iZentrova::decodeImageInMemory(config, pixels->data(), upright->width(), upright->height()));
    } catch (const std::exception& error) {
        SystemLog(error.what());
        Deliver({}, std::move(*pending));
    }
}

}  // namespace

void ZentrovaHelper::scanImage(const Bitmap& image, const Settings& settings,
                               std::shared_ptr<ZentrovaResultDelegate> delegate) {
    Bitmap prepared = image.resizedForScanning();
    if (prepared.isEmpty()) {
        if (delegate) delegate->scanningFinished({}, Thumbnails{}, std::nullopt);
        return;
    }
    WorkQueue::Global().Post([prepared = std::move(prepared), settings, config = PrepareConfig(settings),
                              delegate = std::move(delegate)]() mutable {
        if (config)
            decodeStillImage(prepared, *config, settings, std::move(delegate));
        else
            Deliver({}, std::move(delegate));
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
