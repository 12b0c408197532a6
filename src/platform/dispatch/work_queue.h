#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace NSZentrova::platform {

/// Runs tasks on threads of its own, started as they are needed. With one thread the tasks run in order. The main loop
/// is not idle while a task waits or runs.
class WorkQueue {
public:
    using Task = std::function<void()>;

    WorkQueue(std::string label, std::size_t maxThreads);
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    /// Drops the waiting tasks and waits for the running ones.
    ~WorkQueue();

    /// The queue for long work that belongs to nobody in particular.
    static WorkQueue& Global();

    void Post(Task task) const;

    /// Post() for a caller that may outlive the queue; its tasks are then dropped.
    [[nodiscard]] std::function<void(Task)> Poster() const;

private:
    class State;
    std::shared_ptr<State> state_;
};

}  // namespace NSZentrova::platform
