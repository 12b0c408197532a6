// The half of ZentrovaARManager that selects results and hands them to the application.
#include <algorithm>
#include <functional>
#include <utility>

#include "scanner/ar/ar_layers.h"
#include "scanner/ar/ar_manager.h"
#include "scanner/beep_player.h"
#include "scanner/images/result_images.h"

namespace NSZentrova::scanner {
namespace {

constexpr int kTicksOfFreshness = 10;    // older than this, a location no longer matches the latest picture
constexpr auto kNextRoundDelay = 250ms;  // lets the user see the last selection
constexpr auto kUnfreezeDelay = 50ms;

// By the non-zero winding rule.
bool PolygonContains(const Quad& polygon, Point point) {
    // Counts the edges that cross a ray from the point to the right, up or down. In a square from
    // (0, 0) to (10, 10), the point (5, 5) meets only the right edge, so the winding is 1.
    // Treating y = 0 as belonging to one side makes a corner level with the point count once.
    int winding = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point from = polygon[i] - point;
        const Point to = polygon[(i + 1) % polygon.size()] - point;
        const double side = from.x * to.y - from.y * to.x;
        if (from.y <= 0 && to.y > 0 && side > 0) ++winding;
        if (from.y > 0 && to.y <= 0 && side < 0) --winding;
    }
    return winding != 0;
}

}  // namespace

bool ZentrovaARManager::Covers(const ResultCacheItem& item, Point point) const {
    if (!item.visible) return false;
    // Tests the same shape that makeARLocationLayer() outlines, a box or the quad itself, so a tap
    // lands on what the user sees.
    const Quad outline = geometry_.ToContainer(item.currentLocation);
    const bool box = ArSettings()->locationType() == ZentrovaARLocationType::boundingBox;
    return box ? Rect::around(outline).contains(point) : PolygonContains(outline, point);
}

bool ZentrovaARManager::hasBarcodeAtPoint(Point point) const {
    return std::ranges::any_of(resultsCache_, [&](const ResultCacheItem& item) { return Covers(item, point); });
}

void ZentrovaARManager::handleBarcodeTapGesture(Point point) {
    if (ArSettings()->arMode() == ZentrovaARMode::passive || isScanningPaused_) return;
    // Where outlines overlap, the result that was detected first gets the tap.
    const auto item =
        std::ranges::find_if(resultsCache_, [&](const ResultCacheItem& each) { return Covers(each, point); });
    if (item == resultsCache_.end()) return;

    if (item->selected()) {
        item->selectedAt.reset();
        // MakeThumbnail() keeps a thumbnail that exists, so this one has to go for a later
        // selection to get a fresh picture.
        item->thumbnail.reset();
        refreshOverlay();
        ReportChange(
            {.results = selectedResults(), .image = visibleSelectedItems().empty() ? std::nullopt : resultImage()});
    } else if (HasRoomForSelection()) {
        Select(*item);
        Beep();
        refreshOverlay();
        // The pointer must lead into resultsCache_ itself, since ReportSelection() finds the added
        // items by their address.
        ReportSelection({&*item});
    } else {
        enforceSelectedResultsLimitIfNeeded();
    }
}

void ZentrovaARManager::selectVisibleBarcodes() {
    if (isScanningPaused_) return;
    std::vector<ResultCacheItem*> candidates;
    for (ResultCacheItem& item : resultsCache_)
        if (item.visible && !item.selected()) candidates.push_back(&item);
    // The most recently seen come first and get the remaining room: with a limit of 5, three
    // selected and four candidates, the two latest are taken.
    std::ranges::stable_sort(candidates, std::greater{}, &ResultCacheItem::timeLastDetected);

    std::vector<const ResultCacheItem*> added;
    for (ResultCacheItem* item : candidates) {
        // Asked again for each item, because every Select() uses up a place.
        if (!HasRoomForSelection()) break;
        Select(*item);
        added.push_back(item);
    }
    if (added.empty()) return;
    if (ArSettings()->arMode() != ZentrovaARMode::passive) Beep();
    refreshOverlay();
    ReportSelection(added);
}

bool ZentrovaARManager::HasRoomForSelection() const {
    const std::int64_t limit = ArSettings()->resultLimit();
    // A limit below 1 means no limit.
    return limit < 1 || std::ranges::count_if(resultsCache_, &ResultCacheItem::selected) < limit;
}

void ZentrovaARManager::Select(ResultCacheItem& item) const {
    item.selectedAt = MainLoop::now();
    item.wasThumbnailSent = false;
    MakeThumbnail(item);
}

void ZentrovaARManager::MakeThumbnail(ResultCacheItem& item) const {
    if (item.thumbnail || !lastScaledImage_ || !ArSettings()->barcodeThumbnailOnResult()) return;
    // The cut follows the points of the last reading, not the moving outline that Covers() tests.
    const Quad location = geometry_.ToContainer(item.zvResult.getLocationPoints());
    item.thumbnail = croppedLocationImage(*lastScaledImage_, geometry_.containerSize, location);
}

void ZentrovaARManager::Beep() const {
    if (settings_->beepOnSuccessEnabled()) BeepPlayer::shared().play();
}

// In the order of their selection.
std::vector<const ResultCacheItem*> ZentrovaARManager::selectedCacheItems() const {
    std::vector<const ResultCacheItem*> items;
    for (const ResultCacheItem& item : resultsCache_)
        if (item.selected()) items.push_back(&item);
    // The cache is in order of detection, so the items are sorted by time of selection; equal
    // times, as after selecting several at once, keep the cache's order.
    std::ranges::stable_sort(items, {}, &ResultCacheItem::selectedAt);
    return items;
}

std::vector<const ResultCacheItem*> ZentrovaARManager::visibleSelectedItems() const {
    const MainLoop::Time stale = MainLoop::now() - kTicksOfFreshness * TickInterval();
    std::vector<const ResultCacheItem*> items;
    // Age does not count during a freeze, when outlines stay put while the clock runs on.
    for (const ResultCacheItem& item : resultsCache_)
        if (item.selected() && item.visible && (isScanningFrozen_ || item.timeLastDetected >= stale))
            items.push_back(&item);
    return items;
}

Results ZentrovaARManager::selectedResults() const {
    Results results;
    for (const ResultCacheItem* item : selectedCacheItems()) results.push_back(item->zvResult);
    return results;
}

std::optional<Bitmap> ZentrovaARManager::resultImage() const {
    if (!lastScaledImage_ || !ArSettings()->imageResultEnabled()) return std::nullopt;
    if (!settings_->locationInImageResultEnabled()) return lastScaledImage_;
    return renderAROverlayImage(*lastScaledImage_, visibleSelectedItems(), *ArSettings(), geometry_);
}

std::optional<Thumbnails> ZentrovaARManager::ThumbnailsOf(const std::vector<const ResultCacheItem*>& items) const {
    // None means that thumbnails are switched off; an empty list means that they are on but no
    // item has one.
    if (!ArSettings()->barcodeThumbnailOnResult()) return std::nullopt;
    Thumbnails thumbnails;
    for (const ResultCacheItem* item : items)
        if (item->thumbnail) thumbnails.push_back(*item->thumbnail);
    return thumbnails;
}

// The whole selection goes out each time, but a thumbnail only once.
void ZentrovaARManager::ReportSelection(const std::vector<const ResultCacheItem*>& added) {
    if (ArSettings()->emitResultsAtSessionEndOnly()) {
        enforceSelectedResultsLimitIfNeeded();
        return;
    }
    for (ResultCacheItem& item : resultsCache_)
        item.wasThumbnailSent |= item.thumbnail && std::ranges::count(added, &item) > 0;
    // The emission holds copies, so the application may clear the cache while it handles the call.
    // `added` is not used after that.
    ReportChange({selectedResults(), ThumbnailsOf(added), resultImage()});
}

void ZentrovaARManager::ReportChange(const Emission& emission) {
    if (!ArSettings()->emitResultsAtSessionEndOnly()) sessionControl_.ar_emitResultsWithReturnResults(emission);
    // Comes after the report, so that the application has the full selection before reaching the
    // limit stops or resets the scan.
    enforceSelectedResultsLimitIfNeeded();
}

void ZentrovaARManager::enforceSelectedResultsLimitIfNeeded() {
    if (HasRoomForSelection()) return;
    // Has to come first: the deferred report is built from the cache, which Reset() empties.
    emitDeferredResults();
    if (ArSettings()->arMode() != ZentrovaARMode::manualSelect || !ArSettings()->continueScanningOnLimit()) {
        sessionControl_.ar_stopWithoutEmit();
        return;
    }
    // Only manual selection with continued scanning gets here. The next round starts with an empty
    // cache after 250 ms, and a freeze ends earlier, after 50 ms.
    delayedActions_.PostAfter(kNextRoundDelay, [this] { Reset(); });
    if (isScanningFrozen_) delayedActions_.PostAfter(kUnfreezeDelay, [this] { sessionControl_.unfreezeScanning(); });
}

// The flag is exchanged last in the condition, so it is set only when a report really goes out. A
// nested call finds it set and returns, which keeps the selection from being reported twice.
void ZentrovaARManager::emitDeferredResults() {
    const auto items = selectedCacheItems();
    // An application that stops the view on hearing its results comes back here.
    if (!ArSettings()->emitResultsAtSessionEndOnly() || items.empty() || std::exchange(isEmittingDeferred_, true))
        return;
    sessionControl_.ar_emitResultsWithReturnResults({selectedResults(), ThumbnailsOf(items), resultImage()});
    // Cleared again so that the next round can make its own report.
    isEmittingDeferred_ = false;
}

}  // namespace NSZentrova::scanner
