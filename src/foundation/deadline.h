// The moment at which work on a frame is given up.
#pragma once

#include <chrono>
#include <optional>

namespace NSZentrova {

class Deadline {
public:
    Deadline() = default;  // never passes
    explicit Deadline(std::chrono::milliseconds fromNow) : end_(Clock::now() + fromNow) {}

    bool Passed() const { return end_ && Clock::now() >= *end_; }

private:
    using Clock = std::chrono::steady_clock;

    std::optional<Clock::time_point> end_;
};

}  // namespace NSZentrova
