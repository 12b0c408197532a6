// Work for later on the main loop that ends with its owner. Main thread only, unless said.
#pragma once

#include <memory>
#include <utility>

#include "zentrova_sdk/main_loop.h"

namespace NSZentrova::platform {

using ZentrovaSDK::MainLoop;

/// A member that makes it safe for callbacks to capture their owner's `this`.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() = default;

    /// A callback that does nothing once this object is gone or has been renewed. It may travel through other threads.
    template <class Callback>
    [[nodiscard]] auto Guard(Callback callback) const {
        return [alive = std::weak_ptr(token_), callback = std::move(callback)](auto&&... arguments) {
            if (!alive.expired()) callback(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    void Post(MainLoop::Task task) const { MainLoop::post(Guard(std::move(task))); }
    void PostAfter(MainLoop::Duration delay, MainLoop::Task task) const {
        MainLoop::postAfter(delay, Guard(std::move(task)));
    }

    /// Cancels every callback made so far.
    void Renew() { token_ = std::make_shared<bool>(); }

private:
    std::shared_ptr<bool> token_ = std::make_shared<bool>();
};

/// Runs a task at a steady rate. Ticks that a busy loop has missed are skipped.
class RepeatingTimer {
public:
    /// Replaces what was running. The first tick comes after one interval.
    void Start(MainLoop::Duration interval, MainLoop::Task task) {
        Stop();
        Schedule(MainLoop::now(), interval, std::move(task));
    }

    void Stop() { lifetime_.Renew(); }

private:
    void Schedule(MainLoop::Time previous, MainLoop::Duration interval, MainLoop::Task task) {
        const MainLoop::Time now = MainLoop::now();
        const MainLoop::Time due = previous + interval * ((now - previous) / interval + 1);
        lifetime_.PostAfter(due - now, [this, due, interval, task = std::move(task)] {
            Schedule(due, interval, task);  // first, because the task may stop or destroy the timer
            task();
        });
    }

    Lifetime lifetime_;
};

}  // namespace NSZentrova::platform
