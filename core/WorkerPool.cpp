/*
 * Runs queued jobs on threads started at the first task, or in place when none start. Queue, Work
 * and HelpOnce share the Waiting deque under Lock; Wake rouses the workers for a new job or the
 * stop.
 */
#include "core/WorkerPool.h"

#include <system_error>

#include "core/Threads.h"

namespace kzm {

WorkerPool::WorkerPool(unsigned workers) : Wanted(workers) {}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> hold(Lock);
        // Set under the lock so that a worker cannot miss the wake between its check and its wait.
        // Workers then return without draining Waiting.
        Stopping = true;
    }
    Wake.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

unsigned WorkerPool::CoresBesideCaller()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0: 0 or 1 cores give 1, and 8 give 7.
    return cores > 1 ? cores - 1 : 1;
}

void WorkerPool::StartThreads()
{
    // Set before trying, so a failed start is not retried for each later task.
    Started = true;
    if (!kHaveThreads)
        return;
    try {
        for (unsigned i = 0; i < Wanted; ++i)
            Threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the tasks then run in place.
    }
}

void WorkerPool::Queue(std::function<void()> job)
{
    if (!Started)
        StartThreads();
    if (Threads.empty()) {
        job();
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(Lock);
        Waiting.push_back(std::move(job));
    }
    Wake.notify_one();
}

void WorkerPool::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(Lock);
            Wake.wait(hold, [this] { return Stopping || !Waiting.empty(); });
            if (Stopping)
                return;
            job = std::move(Waiting.front());
            Waiting.pop_front();
        }
        // Run outside the lock, so other workers and HelpOnce can take tasks meanwhile.
        job();
    }
}

bool WorkerPool::HelpOnce()
{
    std::function<void()> job;
    {
        const std::lock_guard<std::mutex> hold(Lock);
        if (Waiting.empty())
            return false;
        job = std::move(Waiting.front());
        Waiting.pop_front();
    }
    job();
    return true;
}

}  // namespace kzm
