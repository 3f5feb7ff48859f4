// A few threads that run tasks handed to them, oldest first, while the
// caller goes on with its own work: how a writer overlaps compressing or
// writing one block with making the next.
//
// Results come back through std::future, in whatever order the caller waits
// for them. A caller that must wait can lend its own thread (WaitHelping), so
// that it works instead of sleeping while tasks are queued.
//
// A pool belongs to one thread: only that thread submits, helps and waits.
// Where there are no threads the tasks run in place, inside Submit: in the
// browser's build (core/Threads.h), or when the system refuses to start any.
// The results are the same, only later.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace kzm {

class WorkerPool {
public:
    // At most workers threads, started when the first task comes.
    explicit WorkerPool(unsigned workers);
    // A task being run finishes first. Tasks not yet started are dropped:
    // their futures report a broken promise. Whatever a task uses must
    // therefore outlive the pool; an owner declares its pool last.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the task. What it returns, or throws, comes out of the future.
    template <class Task>
    [[nodiscard]] std::future<std::invoke_result_t<Task&>> Submit(Task task)
    {
        auto job = std::make_shared<std::packaged_task<std::invoke_result_t<Task&>()>>(std::move(task));
        auto result = job->get_future();
        Queue([job] { (*job)(); });
        return result;
    }

    // Runs the oldest task not yet started on the calling thread; false when
    // none is waiting.
    bool HelpOnce();

    // Returns once the future is ready, running waiting tasks meanwhile. The
    // tasks run oldest first, so one submitted before the awaited one never
    // waits behind it.
    template <class T>
    void WaitHelping(const std::future<T>& future)
    {
        while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready && HelpOnce()) {
        }
        future.wait();
    }

    // The threads started so far: 0 while no task has come, and where tasks
    // run in place.
    std::size_t ThreadCount() const { return Threads.size(); }

    // One for every core but the caller's (which goes on making the work),
    // and at least one.
    static unsigned CoresBesideCaller();

private:
    void Queue(std::function<void()> job);
    void StartThreads();
    void Work();

    unsigned Wanted;
    bool Started = false;
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::function<void()>> Waiting;  // oldest first
    bool Stopping = false;
    std::vector<std::thread> Threads;  // joined by the destructor before anything else goes
};

}  // namespace kzm
