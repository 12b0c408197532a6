#pragma once

#include <deque>
#include <memory>

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Counts the frames and decodes of the last second and reports them once a second. Main thread only.
class BarcodeScannerStats {
public:
    explicit BarcodeScannerStats(std::weak_ptr<ZentrovaPerformanceDelegate> delegate = {})
        : delegate_(std::move(delegate)) {}

    /// A delegate starts the tracking, and none stops it.
    void setDelegate(const std::weak_ptr<ZentrovaPerformanceDelegate>& delegate);
    [[nodiscard]] bool HasDelegate() const { return !delegate_.expired(); }

    void startTracking();
    void stopTracking();

    /// Ignored unless tracking.
    void recordFrame();
    void recordDecode();

private:
    void publishRates();

    std::weak_ptr<ZentrovaPerformanceDelegate> delegate_;
    std::deque<MainLoop::Time> fpsTimestamps_;
    std::deque<MainLoop::Time> dpsTimestamps_;
    bool isTracking_ = false;
    RepeatingTimer updateTimer_;
};

}  // namespace NSZentrova::scanner
