/*
 * Checks that two running tasks make the queue busy, that it then takes only forced jobs until its
 * slots are full, and that those jobs are delivered later.
 */
#include "engine/decoding_queue.h"

#include <gtest/gtest.h>

#include <atomic>

#include "model/options.h"

namespace NSZentrova {
namespace {

TEST(DecodingQueue, WhenBusyAdmitsOnlyForcedJobsUpToItsSlotsAndFinishesThem) {
    std::atomic<int> delivered = 0;
    const DecodingQueue::Job job{[] {}, [&delivered] { ++delivered; }};
    {
        // Destroyed last in this scope, after both tasks, so the final count is taken once all
        // three are gone.
        DecodingQueue queue;
        const DecodingQueue::Task first(queue);
        EXPECT_FALSE(queue.IsBusy());
        const DecodingQueue::Task second(queue);
        EXPECT_TRUE(queue.IsBusy());
        EXPECT_FALSE(queue.Submit(job, false));
        for (int slot = 0; slot < options::kQueueSlots; ++slot) EXPECT_TRUE(queue.Submit(job, true));
        EXPECT_FALSE(queue.Submit(job, true));
        EXPECT_EQ(delivered, 0);
    }
    EXPECT_EQ(delivered, options::kQueueSlots);
}

}  // namespace
}  // namespace NSZentrova
