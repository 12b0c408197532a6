// Admission of frames, and the threads that decode the queued ones.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace NSZentrova {

// At most options::maximumProcessingTasks frames are decoded at once, on callers' threads and the queue's together.
class DecodingQueue {
public:
    struct Job {
        std::function<void()> decode;   // runs as a task
        std::function<void()> deliver;  // runs next on the same thread, with the task free again
    };

    // Holds a task for a decode on the caller's thread, waiting until one is free.
    class Task {
    public:
        explicit Task(DecodingQueue& queue);
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

    private:
        DecodingQueue& queue_;
    };

    static DecodingQueue& Shared();
    // Finishes the queued jobs and joins the threads.
    ~DecodingQueue();

    bool IsBusy();
    // False when the slots are full, or the tasks are and the job is not to wait for one.
    bool Submit(Job job, bool mayWait);
    // Returns once every queued job has been delivered.
    void Drain();

private:
    bool HasFreeTask() const;
    bool IsFull() const;
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    std::vector<std::thread> workers_;
    int runningTasks_ = 0;
    int decodingWorkers_ = 0;
    int deliveringWorkers_ = 0;
    bool closing_ = false;
};

}  // namespace NSZentrova
