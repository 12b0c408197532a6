#include "engine/decoding_queue.h"

#include "model/options.h"

namespace NSZentrova {
namespace {

// Tables that decoders build on first use are destroyed before the queue, which is older. A thread's own objects go
// before any of those, so this one, on the thread that loaded the library, lets frames in flight finish first.
struct DrainAtExit {
    ~DrainAtExit() { DecodingQueue::Shared().Drain(); }
};
[[maybe_unused]] const bool kDrainsAtExit = [] {
    thread_local const DrainAtExit drainAtExit;
    return true;
}();

}  // namespace

DecodingQueue::Task::Task(DecodingQueue& queue) : queue_(queue) {
    std::unique_lock lock(queue_.mutex_);
    queue_.changed_.wait(lock, [this] { return queue_.HasFreeTask(); });
    ++queue_.runningTasks_;
}

DecodingQueue::Task::~Task() {
    const std::scoped_lock lock(queue_.mutex_);
    --queue_.runningTasks_;
    queue_.changed_.notify_all();
}

DecodingQueue& DecodingQueue::Shared() {
    static DecodingQueue queue;
    return queue;
}

DecodingQueue::~DecodingQueue() {
    {
        const std::scoped_lock lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    // A callback may be what ends the process.
    for (std::thread& worker : workers_)
        worker.get_id() == std::this_thread::get_id() ? worker.detach() : worker.join();
}

bool DecodingQueue::HasFreeTask() const { return runningTasks_ < options::maximumProcessingTasks; }

bool DecodingQueue::IsFull() const { return runningTasks_ + std::ssize(waiting_) >= options::maximumProcessingTasks; }

bool DecodingQueue::IsBusy() {
    const std::scoped_lock lock(mutex_);
    return IsFull();
}

bool DecodingQueue::Submit(Job job, bool mayWait) {
    const std::scoped_lock lock(mutex_);
    const auto slotsInUse = std::ssize(waiting_) + decodingWorkers_ + deliveringWorkers_;
    if (closing_ || slotsInUse >= options::kQueueSlots || (IsFull() && !mayWait)) return false;
    // A thread for each job in hand, so that a slow callback holds up no other frame.
    if (std::ssize(workers_) <= slotsInUse) workers_.emplace_back([this] { Work(); });
    waiting_.push_back(std::move(job));
    changed_.notify_all();
    return true;
}

void DecodingQueue::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && decodingWorkers_ + deliveringWorkers_ == 0; });
}

void DecodingQueue::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return waiting_.empty() ? closing_ : HasFreeTask(); });
        if (waiting_.empty()) return;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        ++runningTasks_;
        ++decodingWorkers_;

        lock.unlock();
        job.decode();
        lock.lock();
        --runningTasks_;
        --decodingWorkers_;
        ++deliveringWorkers_;
        changed_.notify_all();

        lock.unlock();
        job.deliver();
        job = {};  // what the job captured may call back into the engine as it goes
        lock.lock();
        --deliveringWorkers_;
        changed_.notify_all();
    }
}

}  // namespace NSZentrova
