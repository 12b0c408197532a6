#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "zentrova/export.h"

namespace ZentrovaSDK {

/// The queue on which camera frames arrive, views work and delegates are called. "The main thread" is whichever one
/// thread runs it. post(), postAfter(), now(), quit() and expectWork() may be called from any thread.
class ZENTROVA_API MainLoop {
public:
    using Task = std::function<void()>;
    using Duration = std::chrono::nanoseconds;
    using Time = std::chrono::steady_clock::time_point;

    /// While any copy of this exists, the loop does not count as idle.
    using ExpectedWork = std::shared_ptr<void>;

    MainLoop() = delete;

    static void post(Task task);
    static void postAfter(Duration delay, Task task);
    static Time now();

    /// Runs tasks until quit() is called.
    static void run();
    static void quit();

    /// Runs the tasks that are due and returns, for an application that has an event loop of its own.
    static void poll();

    /// Runs tasks until none is due and nothing is under way on other threads: every frame handed over has been
    /// decoded and reported, every still image scanned.
    static void runUntilIdle();
    static ExpectedWork expectWork();

    /// Stops the clock, so that time passes through advance() only; or lets it run on. For tests.
    static void setManualClock(bool manual);

    /// Moves a manual clock forward, becoming idle at each moment on the way at which a task is due.
    static void advance(Duration duration);
};

}  // namespace ZentrovaSDK
