// The half of ZentrovaARManager that follows results from frame to frame.
#include <algorithm>
#include <set>
#include <utility>

#include "scanner/ar/ar_layers.h"
#include "scanner/ar/ar_manager.h"
#include "scanner/images/result_images.h"

namespace NSZentrova::scanner {
namespace {

constexpr int kMaximumResults = 200;
constexpr double kRateOfTransitionSpeed = 30;  // locationTransitionSpeed is per tick at this many ticks a second
constexpr auto kCameraRestartTime = 550ms;

void applyARDecoderSettings(ZentrovaConfig& settings) {
    if (const auto config = settings.decoderConfig()) {
        // Too slow to keep up with a moving camera.
        config->idDocument().setEnabled(false);
        config->dotcode().setEnabled(false);
        config->setMaximumResultsCount(kMaximumResults);
        config->setcustomOption("tight_1d_location", 1);
    }
    ZentrovaConfig::setMulticodeCachingEnabled(false);  // cached results would stand where their symbols once were
    settings.setImageResultEnabled(settings.arConfig()->imageResultEnabled());
    settings.setBarcodeThumbnailOnResult(settings.arConfig()->barcodeThumbnailOnResult());
    settings.setVibrateOnSuccessEnabled(false);
}

}  // namespace

MainLoop::Duration ZentrovaARManager::TickInterval() const {
    return MainLoop::Duration(1s) / (ArSettings()->overlayRefresh() == ZentrovaAROverlayRefresh::rate60Hz ? 60 : 30);
}

void ZentrovaARManager::UseSettings(const std::shared_ptr<ZentrovaConfig>& settings) {
    if (std::exchange(settings_, settings) != settings) applyARDecoderSettings(*settings);
}

void ZentrovaARManager::processNewResults(const FrameReport& frame) {
    geometry_ = frame.geometry;
    lastScaledImage_ = frame.scaledImage;
    bool selectionGrew = false;
    for (const ZVDecoderResult& result : frame.results) selectionGrew |= updateCacheItem(result);
    if (!selectionGrew) return;

    auto unreported = selectedCacheItems();
    std::erase_if(unreported, [](const ResultCacheItem* item) { return item->wasThumbnailSent; });
    ReportSelection(unreported);
}

// True when the result is new and has been selected.
bool ZentrovaARManager::updateCacheItem(const ZVDecoderResult& result) {
    std::string id = IdentityOf(result);
    if (const auto known = std::ranges::find(resultsCache_, id, &ResultCacheItem::id); known != resultsCache_.end()) {
        known->zvResult = result;
        known->timeLastDetected = MainLoop::now();
        // An outline that comes back appears in its new place rather than sliding there.
        if (!std::exchange(known->visible, true)) known->currentLocation = result.getLocationPoints();
        return false;
    }

    ResultCacheItem item{.id = std::move(id),
                         .zvResult = result,
                         .timeLastDetected = MainLoop::now(),
                         .currentLocation = result.getLocationPoints()};
    MakeThumbnail(item);
    const ZentrovaARMode mode = ArSettings()->arMode();
    if ((mode == ZentrovaARMode::autoSelect || mode == ZentrovaARMode::passive) && HasRoomForSelection()) {
        Select(item);
        Beep();
    }
    return resultsCache_.emplace_back(std::move(item)).selected();
}

void ZentrovaARManager::startOverlayTimer() {
    cacheUpdateTimer_.Start(TickInterval(), [this] { updateTrackedLocations(); });
}

void ZentrovaARManager::updateTrackedLocations() {
    const MainLoop::Time now = MainLoop::now();
    const std::chrono::duration<double, std::milli> delay(ArSettings()->resultDisappearanceDelayMs());
    const double share = std::chrono::duration<double>(TickInterval()).count() * kRateOfTransitionSpeed *
                         ArSettings()->locationTransitionSpeed();
    for (ResultCacheItem& item : resultsCache_) {
        item.visible = now - item.timeLastDetected <= delay;
        if (!item.visible) continue;
        for (std::size_t i = 0; i < item.currentLocation.size(); ++i) {
            Point& corner = item.currentLocation[i];
            corner = corner + (item.zvResult.getLocationPoints()[i] - corner) * share;
        }
    }
    refreshOverlay();
}

void ZentrovaARManager::refreshOverlay() {
    std::set<std::string> drawn;
    for (const ResultCacheItem& item : resultsCache_) {
        if (!item.visible) continue;
        overlayView_.Track(item.id,
                           makeARLocationLayer(item, geometry_.ToContainer(item.currentLocation), *ArSettings(), 1));
        drawn.insert(item.id);
    }
    if (MainLoop::now() >= preventFadeOutsUntil_) overlayView_.FadeOutAllBut(drawn);
}

void ZentrovaARManager::Pause() {
    StopOverlayTimer();
    isScanningPaused_ = true;
}

void ZentrovaARManager::unpauseScanning() {
    if (isScanningFrozen_ || !std::exchange(isScanningPaused_, false)) return;
    for (ResultCacheItem& item : resultsCache_)
        if (item.visible) item.timeLastDetected = MainLoop::now();
    refreshOverlay();
}

void ZentrovaARManager::Freeze() {
    StopOverlayTimer();
    isScanningFrozen_ = true;
    refreshOverlay();
}

void ZentrovaARManager::Unfreeze() {
    if (std::exchange(isScanningFrozen_, false)) preventFadeOutsUntil_ = MainLoop::now() + kCameraRestartTime;
}

void ZentrovaARManager::Reset() {
    resultsCache_.clear();
    overlayView_.Clear();
}

void ZentrovaARManager::Stop() {
    StopOverlayTimer();
    delayedActions_.Renew();
    Reset();
    lastScaledImage_.reset();
    isScanningPaused_ = false;
    isScanningFrozen_ = false;
}

void ZentrovaARManager::SetViewport(Size viewSize) {
    if (viewSize.isEmpty()) return;
    geometry_.containerSize = viewSize;
    if (isScanningFrozen_) refreshOverlay();
}

}  // namespace NSZentrova::scanner
