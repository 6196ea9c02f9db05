/*
 * Drives the pool with real threads and counts what the chunk callbacks leave behind: runs of each
 * row, distinct thread ids, and a total over competing callers. Each check comes after parallelFor
 * has returned or the callers were joined, so the results are complete by then. The last test
 * instead queues a function from a worker and turns the main event loop until it has run.
 */
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace tarvel {
namespace {

TEST(WorkerPool, EveryRowRunsExactlyOnceBeforeTheLoopReturns)
{
    WorkerPool pool(4);
    for (std::size_t count : { 0u, 1u, 7u, 1000u }) {
        // The pairs include an empty loop, a chunk larger than the loop (1 row, chunk 64) and a
        // short last chunk (7 rows by 3 leave 1).
        for (std::size_t chunk : { 1u, 3u, 64u }) {
            std::vector<std::atomic<int>> runs(count);
            pool.parallelFor(count, chunk, [&](std::size_t begin, std::size_t end) {
                for (std::size_t row = begin; row < end; ++row)
                    runs[row].fetch_add(1);
            });
            for (std::size_t row = 0; row < count; ++row)
                ASSERT_EQ(runs[row].load(), 1) << "count " << count << " chunk " << chunk << " row " << row;
        }
    }
}

TEST(WorkerPool, SpreadsRowsOverThreadsAndHonoursTheThreadLimit)
{
    WorkerPool pool(4);
    auto threadsUsed = [&](std::size_t maxThreads) {
        std::mutex mutex;
        std::set<std::thread::id> threads;
        pool.parallelFor(64, 1, [&](std::size_t, std::size_t) {
            // Keeps a thread busy with its row, so that one thread cannot finish all 64 before the
            // others wake.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }, maxThreads);
        return threads.size();
    };
    EXPECT_GT(threadsUsed(0), 1u);
    EXPECT_EQ(threadsUsed(1), 1u);
    EXPECT_LE(threadsUsed(2), 2u);
}

TEST(WorkerPool, LoopsFromSeveralThreadsAtOnceAllComplete)
{
    WorkerPool pool(3);
    std::atomic<int> total { 0 };
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 4; ++caller)
        callers.emplace_back([&] {
            for (int loop = 0; loop < 50; ++loop)
                pool.parallelFor(100, 8, [&](std::size_t begin, std::size_t end) { total += int(end - begin); });
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(total.load(), 4 * 50 * 100);
}

TEST(MainThread, QueuedFunctionRunsLaterOnTheMainThread)
{
    bool ran = false;
    bool onMain = false;
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        runOnMainThread([&] {
            ran = true;
            onMain = isMainThread();
        });
    });
    worker.join();
    // The worker has ended but no events were processed since, so the function can only be queued.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(test::processEventsUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

} // namespace
} // namespace tarvel
