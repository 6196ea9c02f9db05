/*
 * Owns one private anonymous memory mapping, which moves hand from buffer to buffer and the last
 * owner unmaps.
 */
#include "platform/MappedBuffer.h"

#include <utility>

#include <sys/mman.h>

namespace tarvel {

MappedBuffer::MappedBuffer(std::size_t bytes)
{
    // mmap refuses a length of zero, so this case stays the empty buffer.
    if (bytes == 0)
        return;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not a null pointer.
    if (memory == MAP_FAILED)
        return;
    m_data = static_cast<quint8*>(memory);
    m_size = bytes;
}

MappedBuffer::~MappedBuffer()
{
    _release();
}

MappedBuffer::MappedBuffer(MappedBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

MappedBuffer& MappedBuffer::operator=(MappedBuffer&& other) noexcept
{
    if (this != &other) {
        // The old mapping must go before its pointer and size are overwritten, or it would leak.
        _release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void MappedBuffer::_release()
{
    if (m_data)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace tarvel
