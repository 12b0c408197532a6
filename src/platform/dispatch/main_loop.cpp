#include "zentrova_sdk/main_loop.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace ZentrovaSDK {
namespace {

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;

struct Loop {
    std::mutex mutex;
    std::condition_variable changed;
    std::multimap<MainLoop::Time, MainLoop::Task> tasks;  // equal times keep the order of posting
    std::optional<MainLoop::Time> manualTime;
    MainLoop::Duration clockOffset{};  // keeps time continuous when a manual clock runs on
    int expectedWork = 0;
    bool quitRequested = false;

    [[nodiscard]] MainLoop::Time Now() const { return manualTime.value_or(Clock::now() + clockOffset); }

    bool RunTaskDueBy(MainLoop::Time time, Lock& lock) {
        if (tasks.empty() || tasks.begin()->first > time) return false;
        auto entry = tasks.extract(tasks.begin());
        lock.unlock();
        entry.mapped()();
        entry = {};  // what the task held may post as it is destroyed
        lock.lock();
        return true;
    }

    void WaitForChange(Lock& lock) {
        if (tasks.empty() || manualTime)
            changed.wait(lock);
        else
            changed.wait_until(lock, tasks.begin()->first - clockOffset);
    }
};

// Never destroyed, because engine threads may still post while the process exits.
Loop& TheLoop() {
    static Loop& loop = *new Loop;
    return loop;
}

template <class Change>
void Modify(Change change) {
    Loop& loop = TheLoop();
    const Lock lock(loop.mutex);
    change(loop);
    loop.changed.notify_all();
}

}  // namespace

void MainLoop::post(Task task) { postAfter({}, std::move(task)); }

void MainLoop::postAfter(Duration delay, Task task) {
    Modify([&](Loop& loop) { loop.tasks.emplace(loop.Now() + delay, std::move(task)); });
}

MainLoop::Time MainLoop::now() {
    const Lock lock(TheLoop().mutex);
    return TheLoop().Now();
}

void MainLoop::run() {
    Loop& loop = TheLoop();
    Lock lock(loop.mutex);
    while (!std::exchange(loop.quitRequested, false))
        if (!loop.RunTaskDueBy(loop.Now(), lock)) loop.WaitForChange(lock);
}

void MainLoop::quit() {
    Modify([](Loop& loop) { loop.quitRequested = true; });
}

void MainLoop::poll() {
    Loop& loop = TheLoop();
    Lock lock(loop.mutex);
    const Time start = loop.Now();
    while (loop.RunTaskDueBy(start, lock)) continue;
}

void MainLoop::runUntilIdle() {
    Loop& loop = TheLoop();
    Lock lock(loop.mutex);
    while (true) {
        if (loop.RunTaskDueBy(loop.Now(), lock)) continue;
        if (loop.expectedWork == 0) return;
        loop.WaitForChange(lock);
    }
}

MainLoop::ExpectedWork MainLoop::expectWork() {
    Modify([](Loop& loop) { ++loop.expectedWork; });
    return {&TheLoop(), [](void*) { Modify([](Loop& loop) { --loop.expectedWork; }); }};
}

void MainLoop::setManualClock(bool manual) {
    Modify([manual](Loop& loop) {
        const Time time = loop.Now();
        loop.clockOffset = time - Clock::now();
        loop.manualTime = manual ? std::optional(time) : std::nullopt;
    });
}

void MainLoop::advance(Duration duration) {
    const Time end = now() + duration;
    bool underWay = true;
    while (underWay) {
        runUntilIdle();
        Modify([&](Loop& loop) {
            underWay = loop.manualTime && *loop.manualTime < end;
            if (underWay) loop.manualTime = loop.tasks.empty() ? end : std::min(end, loop.tasks.begin()->first);
        });
    }
}

}  // namespace ZentrovaSDK
