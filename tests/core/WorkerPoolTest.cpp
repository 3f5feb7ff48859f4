/*
 * WorkerPool is checked through its futures. Each task given to Submit returns a future that holds
 * the task's return value or the exception it threw, and WaitHelping lets the waiting caller run
 * queued tasks itself.
 */
#include "core/WorkerPool.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Threads.h"

namespace kzm {
namespace {

TEST(WorkerPool, EveryTaskGivesItsResultOrItsFailure)
{
    WorkerPool pool(3);
    std::vector<std::future<int>> results;
    for (int i = 0; i < 200; ++i)
        results.push_back(pool.Submit([i] {
            // Tasks 49, 99, 149 and 199 throw, so four failures sit among 196 squares, each
            // carried only by its own future.
            if (i % 50 == 49)
                throw std::runtime_error("task failed");
            return i * i;
        }));
    for (int i = 0; i < 200; ++i) {
        pool.WaitHelping(results[i]);
        if (i % 50 == 49)
            EXPECT_THROW(results[i].get(), std::runtime_error);
        else
            EXPECT_EQ(results[i].get(), i * i);
    }
}

// The caller that waits runs what is queued; with no worker free (the one
// worker held by the first task) it runs everything after it itself.
TEST(WorkerPool, AWaitingCallerRunsQueuedTasks)
{
    if (!kHaveThreads)
        GTEST_SKIP() << "no threads in this build: every task runs in place";
    WorkerPool pool(1);
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::future<void> held = pool.Submit([&started, &release] {
        started = true;
        while (!release)
            std::this_thread::yield();
    });
    // Wait until the lone worker holds the spinning task, so the next five can only queue and the
    // waiting caller is left to run them.
    while (!started)
        std::this_thread::yield();
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::future<bool>> later;
    for (int i = 0; i < 5; ++i)
        later.push_back(pool.Submit([caller] { return std::this_thread::get_id() == caller; }));
    pool.WaitHelping(later.back());
    for (std::future<bool>& ranHere : later)
        EXPECT_TRUE(ranHere.get());
    // The worker spins until this is set; held.wait then lets that task end before the pool is
    // destroyed.
    release = true;
    held.wait();
}

}  // namespace
}  // namespace kzm
