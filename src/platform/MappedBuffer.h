#pragma once

#include <QtGlobal>

#include <cstddef>

namespace tarvel {

// A large block of memory taken straight from the system and given back to
// it when the buffer goes. Memory that malloc hands out on a worker thread
// comes from that thread's arena, which keeps freed blocks for reuse by the
// same thread only, so a process that builds large buffers on many threads
// in turn grows by a buffer per thread. The contents start out zero.
class MappedBuffer final {
public:
    MappedBuffer() = default;
    // An empty buffer when bytes is 0 or the system has no memory for it.
    explicit MappedBuffer(std::size_t bytes);
    ~MappedBuffer();
    MappedBuffer(MappedBuffer&& other) noexcept;
    MappedBuffer& operator=(MappedBuffer&& other) noexcept;
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    quint8* data() { return m_data; }
    const quint8* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_data == nullptr; }

private:
    void _release();

    quint8* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace tarvel
