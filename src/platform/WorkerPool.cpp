#include "WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace tarvel {

WorkerPool& WorkerPool::shared()
{
    // Never destroyed: background jobs may still use it while static objects
    // are torn down at exit, and its sleeping threads simply end with the
    // process.
    static WorkerPool* pool = new WorkerPool(std::max(1u, std::thread::hardware_concurrency()));
    return *pool;
}

WorkerPool::WorkerPool(std::size_t threadCount)
{
    const std::size_t workers = threadCount > 1 ? threadCount - 1 : 0;
    m_workers.reserve(workers);
    for (std::size_t index = 0; index < workers; ++index)
        m_workers.emplace_back([this, index] { _workerLoop(index); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void WorkerPool::parallelFor(std::size_t count, std::size_t chunkSize,
    const std::function<void(std::size_t, std::size_t)>& job, std::size_t maxThreads)
{
    if (count == 0)
        return;
    chunkSize = std::max<std::size_t>(1, chunkSize);
    const std::size_t chunks = (count + chunkSize - 1) / chunkSize;
    std::size_t helpers = std::min(m_workers.size(), chunks - 1);
    if (maxThreads > 0)
        helpers = std::min(helpers, maxThreads - 1);
    if (helpers == 0) {
        for (std::size_t begin = 0; begin < count; begin += chunkSize)
            job(begin, std::min(count, begin + chunkSize));
        return;
    }

    std::lock_guard loopLock(m_loopMutex);
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_count = count;
        m_chunkSize = chunkSize;
        m_activeWorkers = helpers;
        m_nextChunk.store(0, std::memory_order_relaxed);
        m_pending.store(helpers, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    _runChunks();

    // Wait for the helpers to leave the loop; they may still be finishing
    // their last chunk.
    for (int spin = 0; spin < 20000 && m_pending.load(std::memory_order_acquire) != 0; ++spin)
        std::this_thread::yield();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending.load(std::memory_order_acquire) == 0; });
    m_job = nullptr;
}

void WorkerPool::_runChunks()
{
    const auto& job = *m_job;
    for (;;) {
        const std::size_t chunk = m_nextChunk.fetch_add(1, std::memory_order_relaxed);
        const std::size_t begin = chunk * m_chunkSize;
        if (begin >= m_count)
            return;
        job(begin, std::min(m_count, begin + m_chunkSize));
    }
}

void WorkerPool::_workerLoop(std::size_t index)
{
    std::size_t seenGeneration = 0;
    for (;;) {
        // Spin briefly before sleeping: loops of one build follow each other
        // within microseconds.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (m_generation.load(std::memory_order_acquire) == seenGeneration
            && std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();

        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_generation.load(std::memory_order_acquire) != seenGeneration; });
        seenGeneration = m_generation.load(std::memory_order_acquire);
        if (m_stopping)
            return;
        if (index >= m_activeWorkers || !m_job)
            continue;
        lock.unlock();

        _runChunks();

        lock.lock();
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_done.notify_all();
    }
}

} // namespace tarvel
