// What the engine remembers from frame to frame. It lives outside the configuration, which is copied for every frame.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// One symbol of a QR structured append.
bool IsMessagePart(const BaseResult& result);

// Safe to use from any thread. Each of its lists is bounded and forgets its oldest entry first.
class History {
public:
    using Clock = std::chrono::steady_clock;

    static History& Shared();

    // The duplicate delay. A frame's symbols are judged together, so two alike in one frame both pass.
    bool WasJustReported(const BaseResult& result, const Config& config, Clock::time_point now);
    void DropDuplicates(std::vector<BaseResult>& results, const Config& config, Clock::time_point now);

    // Multicode caching: remembers the results and adds, up to the result limit, those of the last `keep` that the
    // frame lacks.
    void AddCached(std::vector<BaseResult>& results, const Config& config, Clock::duration keep, Clock::time_point now);

    // The whole message, in the place of this part, once all its parts have been seen.
    std::optional<BaseResult> AddMessagePart(const BaseResult& part, Clock::time_point now);

private:
    struct Report {
        BarcodeType type;
        std::vector<uint8_t> data;
        Clock::time_point time;
    };
    struct Sighting {
        BaseResult result;
        Clock::time_point time;
    };

    bool IsDuplicate(const BaseResult& result, const Config& config, Clock::time_point now) const;

    std::mutex mutex_;
    std::deque<Report> reports_;
    std::deque<Sighting> cached_;
    std::deque<Sighting> parts_;
};

}  // namespace NSZentrova
