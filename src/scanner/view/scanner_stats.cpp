/*
 * While a delegate is set or tracking is started, keeps a time stamp per frame and decode, and
 * once a second hands the delegate both counts as rates.
 */
#include "scanner/view/scanner_stats.h"

#include <utility>

namespace NSZentrova::scanner {
namespace {

constexpr auto kPeriod = 1s;

float CountRecent(std::deque<MainLoop::Time>& timestamps) {
    // Stamps are pushed in time order, so the loop can stop at the first recent one. The window is
    // one second, so 25 stamps left mean 25 per second.
    const MainLoop::Time cutoff = MainLoop::now() - kPeriod;
    while (!timestamps.empty() && timestamps.front() < cutoff) timestamps.pop_front();
    return static_cast<float>(timestamps.size());
}

}  // namespace

void BarcodeScannerStats::setDelegate(const std::weak_ptr<ZentrovaPerformanceDelegate>& delegate) {
    delegate_ = delegate;
    if (HasDelegate())
        startTracking();
    else
        stopTracking();
}

void BarcodeScannerStats::startTracking() {
    // Starting again while tracking must not restart the timer.
    if (!std::exchange(isTracking_, true)) updateTimer_.Start(kPeriod, [this] { publishRates(); });
}

void BarcodeScannerStats::stopTracking() {
    isTracking_ = false;
    updateTimer_.Stop();
    // Old stamps would otherwise count after a quick restart.
    fpsTimestamps_.clear();
    dpsTimestamps_.clear();
}

void BarcodeScannerStats::recordFrame() {
    if (isTracking_) fpsTimestamps_.push_back(MainLoop::now());
}

void BarcodeScannerStats::recordDecode() {
    if (isTracking_) dpsTimestamps_.push_back(MainLoop::now());
}

void BarcodeScannerStats::publishRates() {
    const float fps = CountRecent(fpsTimestamps_);
    const float dps = CountRecent(dpsTimestamps_);
    if (const auto delegate = delegate_.lock()) delegate->performanceReceivedWithFps(fps, dps);
}

}  // namespace NSZentrova::scanner
