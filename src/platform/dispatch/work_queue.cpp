#include "platform/dispatch/work_queue.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "zentrova_sdk/main_loop.h"

namespace NSZentrova::platform {

class WorkQueue::State {
public:
    State(std::string label, std::size_t maxThreads) : label_(std::move(label)), maxThreads_(maxThreads) {}

    void Post(Task task) {
        Entry entry{ZentrovaSDK::MainLoop::expectWork(), std::move(task)};
        const std::lock_guard lock(mutex_);
        if (closed_) return;
        waiting_.push_back(std::move(entry));
        if (waiting_.size() > idleThreads_ && threads_.size() < maxThreads_) threads_.emplace_back([this] { Work(); });
        changed_.notify_one();
    }

    void Close() {
        std::deque<Entry> dropped;
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            dropped.swap(waiting_);
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

private:
    struct Entry {
        ZentrovaSDK::MainLoop::ExpectedWork expected;
        Task task;
    };

    void Work() {
        constexpr std::size_t kLongestThreadName = 15;
        pthread_setname_np(pthread_self(), label_.substr(0, kLongestThreadName).c_str());
        while (true) {
            std::unique_lock lock(mutex_);
            ++idleThreads_;
            changed_.wait(lock, [this] { return closed_ || !waiting_.empty(); });
            --idleThreads_;
            if (closed_) return;
            const Entry entry = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            entry.task();
        }
    }

    const std::string label_;
    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> waiting_;
    std::vector<std::thread> threads_;
    std::size_t idleThreads_ = 0;
    bool closed_ = false;
};

WorkQueue::WorkQueue(std::string label, std::size_t maxThreads)
    : state_(std::make_shared<State>(std::move(label), maxThreads)) {}

WorkQueue::~WorkQueue() { state_->Close(); }

WorkQueue& WorkQueue::Global() {
    constexpr unsigned kFewestThreads = 4;  // a slow download must not hold up a scan
    static WorkQueue queue("zentrova.global", std::max(kFewestThreads, std::thread::hardware_concurrency()));
    return queue;
}

void WorkQueue::Post(Task task) const { state_->Post(std::move(task)); }

std::function<void(WorkQueue::Task)> WorkQueue::Poster() const {
    return [state = state_](Task task) { state->Post(std::move(task)); };
}

}  // namespace NSZentrova::platform
