#include "platform/MappedBuffer.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace tarvel {
namespace {

// Resident memory of this process in bytes, from /proc.
std::size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

TEST(MappedBuffer, StartsZeroedAndMovesOwnership)
{
    MappedBuffer buffer(4096 * 3 + 5);
    ASSERT_FALSE(buffer.isEmpty());
    EXPECT_EQ(buffer.size(), std::size_t(4096 * 3 + 5));
    EXPECT_TRUE(std::all_of(buffer.data(), buffer.data() + buffer.size(), [](quint8 byte) { return byte == 0; }));
    buffer.data()[buffer.size() - 1] = 7;

    MappedBuffer moved(std::move(buffer));
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.size(), std::size_t(0));
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.data()[moved.size() - 1], 7);

    MappedBuffer assigned(16);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.data()[assigned.size() - 1], 7);
    EXPECT_TRUE(moved.isEmpty());

    EXPECT_TRUE(MappedBuffer(0).isEmpty());
    EXPECT_TRUE(MappedBuffer().isEmpty());
}

// The point of the buffer: one filled on a worker thread and dropped on
// another is given back to the system, not kept in the worker's arena.
TEST(MappedBuffer, MemoryFilledOnAnotherThreadIsReturnedWhenFreed)
{
    constexpr std::size_t bytes = std::size_t(64) << 20;
    MappedBuffer buffer;
    std::thread worker([&] {
        MappedBuffer filled(bytes);
        if (!filled.isEmpty())
            std::fill_n(filled.data(), filled.size(), quint8(0xA5));
        buffer = std::move(filled);
    });
    worker.join();
    ASSERT_EQ(buffer.size(), bytes);
    const std::size_t filledResident = residentBytes();
    buffer = MappedBuffer();
    const std::size_t freedResident = residentBytes();
    ASSERT_GT(filledResident, freedResident);
    EXPECT_GE(filledResident - freedResident, bytes - (std::size_t(4) << 20));
}

} // namespace
} // namespace tarvel
