#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "scanner/ar/result_cache_item.h"
#include "scanner/camera/result_handler.h"
#include "scanner/overlays/locations_view.h"

namespace NSZentrova::scanner {

/// The arguments of one call of the application's result delegate.
struct Emission {
    Results results;
    std::optional<Thumbnails> thumbnails;
    std::optional<Bitmap> image;
};

/// What the AR manager asks of the view that owns it.
class ZentrovaARSessionControl {
public:
    virtual ~ZentrovaARSessionControl() = default;

    /// The application may do anything to the view in response, such as stopping it.
    virtual void ar_emitResultsWithReturnResults(const Emission& emission) = 0;
    virtual void ar_stopWithoutEmit() = 0;
    virtual void unfreezeScanning() = 0;
};

/// Remembers every distinct result of an AR scan, keeps an outline on those in sight, and reports the selected ones.
/// Tracking is in ar_tracking.cpp and selection in ar_selection.cpp. Main thread only.
class ZentrovaARManager {
public:
    ZentrovaARManager(ZentrovaLocationsView& overlayView, ZentrovaARSessionControl& sessionControl)
        : overlayView_(overlayView), sessionControl_(sessionControl) {}

    /// Must come before anything else. Settings that are new to the manager are adapted to tracking many symbols at
    /// once, for good.
    void UseSettings(const std::shared_ptr<ZentrovaConfig>& settings);

    /// Takes in the results of a frame, and reports the selection when it has grown.
    void processNewResults(const FrameReport& frame);

    /// The timer moves outlines towards their symbols and fades those that have not been seen for a while.
    void startOverlayTimer();
    void StopOverlayTimer() { cacheUpdateTimer_.Stop(); }

    /// While paused, nothing is drawn and nothing can be selected. Unpausing keeps what was in sight on screen.
    void Pause();
    void unpauseScanning();
    [[nodiscard]] bool isScanningPaused() const { return isScanningPaused_; }

    /// While frozen, the outlines stay as they are and can be tapped.
    void Freeze();
    void Unfreeze();
    [[nodiscard]] bool isScanningFrozen() const { return isScanningFrozen_; }

    /// Forgets all results; Stop() also ends a pause or a freeze, and the timer.
    void Reset();
    void Stop();

    /// Follows a view whose size has changed since the last frame.
    void SetViewport(Size viewSize);
    void refreshOverlay();

    [[nodiscard]] bool hasBarcodeAtPoint(Point point) const;
    void handleBarcodeTapGesture(Point point);
    void selectVisibleBarcodes();

    /// Reports the selection if that was put off until the end.
    void emitDeferredResults();

private:
    [[nodiscard]] std::shared_ptr<ZentrovaARConfig> ArSettings() const { return settings_->arConfig(); }

    [[nodiscard]] MainLoop::Duration TickInterval() const;
    bool updateCacheItem(const ZVDecoderResult& result);
    void updateTrackedLocations();

    [[nodiscard]] bool Covers(const ResultCacheItem& item, Point point) const;
    [[nodiscard]] bool HasRoomForSelection() const;
    [[nodiscard]] std::vector<const ResultCacheItem*> selectedCacheItems() const;
    [[nodiscard]] std::vector<const ResultCacheItem*> visibleSelectedItems() const;
    [[nodiscard]] Results selectedResults() const;
    [[nodiscard]] std::optional<Bitmap> resultImage() const;
    [[nodiscard]] std::optional<Thumbnails> ThumbnailsOf(const std::vector<const ResultCacheItem*>& items) const;
    void MakeThumbnail(ResultCacheItem& item) const;
    void Select(ResultCacheItem& item) const;
    void Beep() const;
    void ReportSelection(const std::vector<const ResultCacheItem*>& added);
    void ReportChange(const Emission& emission);
    void enforceSelectedResultsLimitIfNeeded();

    ZentrovaLocationsView& overlayView_;
    ZentrovaARSessionControl& sessionControl_;
    std::shared_ptr<ZentrovaConfig> settings_;

    std::vector<ResultCacheItem> resultsCache_;  // in order of first detection
    FrameGeometry geometry_;                     // of the last frame with results, as is the image
    std::optional<Bitmap> lastScaledImage_;

    bool isScanningPaused_ = false;
    bool isScanningFrozen_ = false;
    bool isEmittingDeferred_ = false;
    MainLoop::Time preventFadeOutsUntil_;
    RepeatingTimer cacheUpdateTimer_;
    Lifetime delayedActions_;
};

}  // namespace NSZentrova::scanner
