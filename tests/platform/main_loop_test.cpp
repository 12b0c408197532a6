/*
 * Checks the order in which posted tasks run, first on a clock moved by hand and then with real
 * delays and worker threads.
 */
#include <gmock/gmock.h>

#include "platform/dispatch/timer.h"
#include "platform/dispatch/work_queue.h"

namespace NSZentrova::platform {
namespace {

using namespace std::chrono_literals;

TEST(MainLoop, RunsTasksByTimeAndThenInTheOrderOfPosting) {
    MainLoop::setManualClock(true);
    std::string log;
    RepeatingTimer timer;
    timer.Start(1s, [&] {
        log += 't';
        if (log.size() > 3) timer.Stop();
    });
    MainLoop::postAfter(1500ms, [&] { log += 'c'; });
    MainLoop::post([&] { log += 'a'; });
    MainLoop::post([&] { log += 'b'; });
    // The temporary Lifetime ends with this statement, so its task is dropped before the second is
    // up.
    Lifetime().PostAfter(1s, [&] { log += "orphan"; });

    MainLoop::advance(999ms);
    EXPECT_EQ(log, "ab");
    // The timer adds t at 1 s, c follows at 1.5 s, and the t at 2 s makes the log 5 long, which
    // stops the timer from inside its own callback.
    MainLoop::advance(10s);
    EXPECT_EQ(log, "abtct");
    MainLoop::setManualClock(false);
}

TEST(MainLoop, WakesForARealDelayPostedFromAnotherThread) {
    const auto start = MainLoop::now();
    WorkQueue::Global().Post([] { MainLoop::postAfter(2ms, MainLoop::quit); });
    MainLoop::run();
    EXPECT_GE(MainLoop::now() - start, 2ms);
}

TEST(WorkQueue, KeepsOrderAndDropsWhatComesAfterItsEnd) {
    std::string log;
    std::function<void(WorkQueue::Task)> post;
    {
        const WorkQueue queue("test", 1);
        post = queue.Poster();
        for (const char letter : std::string("abcdef")) post([&log, letter] { log += letter; });
        MainLoop::runUntilIdle();
    }
    // The poster outlives its queue; posting through it must then do nothing.
    post([&] { log += "late"; });
    MainLoop::runUntilIdle();
    EXPECT_EQ(log, "abcdef");
}

}  // namespace
}  // namespace NSZentrova::platform
