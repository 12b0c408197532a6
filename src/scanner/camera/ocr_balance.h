#pragma once

#include <utility>

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Reading free text is slow. When a continuous scan wants barcodes as well, this picks the frames that are read for
/// text, so that barcodes are not starved.
class OcrBalance {
public:
    struct Turn {
        bool ocrOn = false;
        bool holdsSlot = false;
    };

    /// With several threads, one of them reads text. A single thread spends equal time on frames with and without.
    Turn NextTurn(int threadLimit) {
        if (threadLimit < 2) return {.ocrOn = ocrTimeAhead_ <= 0s};
        const bool free = !std::exchange(ocrInFlight_, true);
        return {.ocrOn = free, .holdsSlot = free};
    }

    /// To be called for every frame that was offered to the engine, with no time when it was refused.
    void Finish(Turn turn, MainLoop::Duration time) {
        if (turn.holdsSlot) ocrInFlight_ = false;
        ocrTimeAhead_ += turn.ocrOn ? time : -time;
    }

private:
    bool ocrInFlight_ = false;
    MainLoop::Duration ocrTimeAhead_{};
};

}  // namespace NSZentrova::scanner
