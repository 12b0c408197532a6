// Changes a process-wide option for the length of a test.
#pragma once

#include <atomic>

namespace NSZentrova {

class ScopedOption {
public:
    ScopedOption(std::atomic<int>& option, int value) : option_(option), before_(option.exchange(value)) {}
    ~ScopedOption() { option_ = before_; }
    ScopedOption(const ScopedOption&) = delete;
    ScopedOption& operator=(const ScopedOption&) = delete;

private:
    std::atomic<int>& option_;
    int before_;
};

}  // namespace NSZentrova
