#include "WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace tarvel {
namespace {

// How long a worker that has finished watches for the next loop, and the
// caller for the helpers still finishing; short enough that an idle pool
// costs next to nothing.
constexpr std::chrono::microseconds workerWatch(100);
constexpr std::chrono::microseconds callerWatch(200);

template<typename Condition>
void watchBriefly(std::chrono::microseconds duration, Condition done)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (!done() && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace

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
        m_workers.emplace_back([this] { _workerLoop(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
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
        m_nextChunk.store(0, std::memory_order_relaxed);
        m_tickets = helpers;
        m_pending = helpers;
    }
    // Any sleeping worker may take a ticket, so waking one per ticket is
    // enough; when every worker is wanted, one call wakes them all at once.
    if (helpers == m_workers.size()) {
        m_wake.notify_all();
    } else {
        for (std::size_t index = 0; index < helpers; ++index)
            m_wake.notify_one();
    }
    _runChunks();

    // Every chunk is taken: workers that have not woken yet are no longer
    // wanted, and those that joined may still be finishing their last chunk.
    std::unique_lock lock(m_mutex);
    m_pending -= m_tickets;
    m_tickets = 0;
    if (m_pending != 0) {
        lock.unlock();
        // The helpers finish their last chunks at about the time the caller
        // does; waking the caller from sleep would cost more than the wait.
        watchBriefly(callerWatch, [this] { return m_pending.load(std::memory_order_acquire) == 0; });
        lock.lock();
    }
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_job = nullptr;
}

void WorkerPool::_watchForNextLoop()
{
    // Waking a sleeping thread takes longer than the gap between the passes
    // of one build; the bound keeps an idle pool from burning time.
    watchBriefly(workerWatch, [this] { return m_tickets.load(std::memory_order_relaxed) != 0; });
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

void WorkerPool::_workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tickets.load(std::memory_order_relaxed) == 0 && !m_stopping) {
            lock.unlock();
            _watchForNextLoop();
            lock.lock();
        }
        m_wake.wait(lock, [this] { return m_stopping || m_tickets > 0; });
        if (m_stopping)
            return;
        --m_tickets;
        lock.unlock();

        _runChunks();

        lock.lock();
        if (--m_pending == 0)
            m_done.notify_one();
    }
}

} // namespace tarvel
