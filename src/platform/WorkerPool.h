#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvel {

// A pool of worker threads for loops over independent rows. The calling
// thread takes part in the loop, and parallelFor returns only when every
// job has run. A loop wakes only as many workers as it has chunks for them.
// A worker that has just finished watches a few tens of microseconds for the
// next loop, as the passes of one build follow each other that closely, and
// then sleeps: the pool costs no CPU time between builds.
class WorkerPool final {
public:
    // The process-wide pool with one thread per core (the caller counts as one).
    static WorkerPool& shared();

    explicit WorkerPool(std::size_t threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The number of threads that run jobs, the caller included.
    std::size_t threadCount() const { return m_workers.size() + 1; }

    // Runs job(begin, end) over [0, count) in chunks of chunkSize rows, on at
    // most maxThreads threads (0: all). Loops from several threads at once
    // are run one after the other.
    void parallelFor(std::size_t count, std::size_t chunkSize,
        const std::function<void(std::size_t begin, std::size_t end)>& job, std::size_t maxThreads = 0);

private:
    void _workerLoop();
    void _runChunks();
    void _watchForNextLoop();

    std::vector<std::thread> m_workers;
    std::mutex m_loopMutex; // one loop at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;

    const std::function<void(std::size_t, std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0;
    std::size_t m_chunkSize = 1;
    std::atomic<std::size_t> m_nextChunk { 0 };
    // Changed under m_mutex: the workers the running loop still wants, and
    // those that joined it and have not yet left. Both are also read without
    // the lock: the tickets by workers that watch for the next loop, the
    // pending count by the caller watching for the end of its loop.
    std::atomic<std::size_t> m_tickets { 0 };
    std::atomic<std::size_t> m_pending { 0 };
    bool m_stopping = false;
};

} // namespace tarvel
