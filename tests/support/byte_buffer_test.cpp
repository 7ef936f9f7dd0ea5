/*
 * Checks ByteBuffer, a byte array whose length grows on writes, which can also wrap caller memory
 * at a fixed size or be pooled. As the cases expect, growth rounds a first allocation up to a
 * multiple of 16384. After that it triples the capacity and adds the request when tripling falls
 * short, and for large capacities it adds the write plus 16384. obtain takes the head of the free
 * list g_bufferPool, which is linked through nextFree and guarded by g_bufferPoolMutex, and
 * release puts a buffer back at the head, listing it once only. g_bufferBytesAllocated, read
 * through allocatedBytes, counts memory owned by buffers that are not fixed, whether pooled or
 * not.
 */
#include "support/byte_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/exception.h"
#include "support/mutex.h"
#include "tests/common/thrown_by.h"

namespace OSTKIT {
namespace {

using corvane::testing::thrownBy;

// Byte i is i*31 plus seed, kept to its low 8 bits, so neighbouring chunks differ and a shifted
// copy shows up in a compare.
std::vector<unsigned char> pattern(size_t n, unsigned seed = 0) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + seed);
    return bytes;
}

// Copies the first length bytes; an empty buffer with no memory gives an empty vector.
std::vector<unsigned char> contents(const ByteBuffer& buffer) {
    return std::vector<unsigned char>(buffer.data(), buffer.data() + buffer.length());
}

// How often buffer appears in the pool's free list.
int timesInPool(const ByteBuffer* buffer) {
    // Walks the free list under the pool mutex and counts matches; a count above 1 would mean a
    // buffer listed twice.
    MutexLock lock(g_bufferPoolMutex);
    int count = 0;
    for (const ByteBuffer* b = g_bufferPool; b != nullptr; b = b->nextFree())
        count += b == buffer;
    return count;
}

// Capacity after one write onto a buffer whose length was set first. For example, 16384 holding 10
// plus 100000: tripling gives 49152, too little for 100010, so the write's size is added, giving
// 149152.
TEST(ByteBuffer, GrowthSizes) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ByteBuffer>()> make;
        uint32_t length;  // set before the write
        uint32_t write;
        uint32_t capacity;
    };
    auto empty = [] { return std::make_unique<ByteBuffer>(); };
    auto sized = [](uint32_t capacity) {
        return [capacity] { return std::make_unique<ByteBuffer>(capacity); };
    };
    const Case cases[] = {
        {"empty, 1 byte", empty, 0, 1, 16384},
        {"empty, 16384 bytes", empty, 0, 16384, 16384},
        {"empty, 16385 bytes", empty, 0, 16385, 32768},
        {"sized 0, 1 byte", sized(0), 0, 1, 16384},
        {"16384 full, 1 byte triples", sized(16384), 16384, 1, 49152},
        {"16384 holding 10, 100000 bytes", sized(16384), 10, 100000, 149152},
        {"1327104 full, 1 byte", sized(1327104), 1327104, 1, 1343489},
        {"fits, no growth", sized(100), 50, 50, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = c.make();
        buffer->setLength(c.length);
        const auto before = contents(*buffer);
        const auto added = pattern(c.write);
        buffer->write(added.data(), c.write);
        EXPECT_EQ(c.capacity, buffer->capacity());
        ASSERT_EQ(c.length + c.write, buffer->length());
        // Growth keeps what was there (an empty buffer may have no memory to compare).
        if (!before.empty()) {
            EXPECT_EQ(0, std::memcmp(before.data(), buffer->data(), before.size()));
        }
        // The new bytes start at the old length.
        EXPECT_EQ(0, std::memcmp(added.data(), buffer->data() + c.length, c.write));
    }
}

TEST(ByteBuffer, SmallWritesGrowThroughTheTriplingSeries) {
    ByteBuffer buffer;
    std::vector<uint32_t> capacities;
    const auto chunk = pattern(1000);
    // Writes of 1000 bytes, recording each new capacity: 16384 tripled four times reaches 1327104,
    // then 1327104 plus 1000 plus 16384 gives 1344488, and that plus 17384 gives 1361872.
    while (buffer.length() < 1350000) {
        buffer.write(chunk.data(), 1000);
        if (capacities.empty() || capacities.back() != buffer.capacity())
            capacities.push_back(buffer.capacity());
    }
    // From 1,024,000 on each growth adds the write's size plus 16,384.
    const std::vector<uint32_t> expected = {16384, 49152, 147456, 442368, 1327104, 1344488, 1361872};
    EXPECT_EQ(expected, capacities);
    for (uint32_t i = 0; i < buffer.length(); i += 1000)
        ASSERT_EQ(0, std::memcmp(chunk.data(), buffer.data() + i, 1000)) << "at " << i;
}

TEST(ByteBuffer, WritingNothingAllocatesNothing) {
    ByteBuffer buffer;
    // A null source with size 0 leaves the buffer with no memory at all.
    buffer.write(nullptr, 0);
    EXPECT_EQ(nullptr, buffer.data());
    EXPECT_EQ(0u, buffer.capacity());
    EXPECT_EQ(0u, buffer.length());
}

TEST(ByteBuffer, AppendingItsOwnBytesSurvivesAGrowth) {
    ByteBuffer buffer;
    const auto first = pattern(16384, 7);
    buffer.write(first.data(), 16384);
    ASSERT_EQ(16384u, buffer.capacity());
    // The source is the buffer's own memory, and the write forces growth past 16384; both halves
    // matching shows the source was read correctly across the growth.
    buffer.write(buffer.data(), buffer.length());
    ASSERT_EQ(32768u, buffer.length());
    EXPECT_EQ(0, std::memcmp(first.data(), buffer.data(), 16384));
    EXPECT_EQ(0, std::memcmp(first.data(), buffer.data() + 16384, 16384));
}

TEST(ByteBuffer, FixedBufferNeverGrows) {
    unsigned char memory[8] = {};
    // Wraps the 8-byte array, so writes go straight into it.
    ByteBuffer buffer(memory, sizeof memory);
    const uint64_t allocated = ByteBuffer::allocatedBytes();
    const auto eight = pattern(8);
    buffer.write(eight.data(), 7);
    buffer.writeByte(eight[7]);
    EXPECT_EQ(0, std::memcmp(eight.data(), memory, 8));

    // Each way of going past 8 bytes fails with -101 and leaves the length, memory and capacity as
    // they were.
    const std::function<void()> overflows[] = {
        [&] { buffer.writeByte(1); },
        [&] { buffer.write(eight.data(), 1); },
        [&] { buffer.reserve(1); },
        [&] { buffer.adjustLength(1); },
    };
    for (const auto& overflow : overflows) {
        Exception* e = thrownBy(overflow);
        ASSERT_NE(nullptr, dynamic_cast<IOException*>(e));
        EXPECT_EQ(-101, e->getCode());
        EXPECT_STREQ("Buffer overflow", e->getMessage());
        EXPECT_EQ(8u, buffer.length());
        EXPECT_EQ(memory, buffer.data());
        EXPECT_EQ(8u, buffer.capacity());
    }
    EXPECT_EQ(0, std::memcmp(eight.data(), memory, 8));

    // Never pooled and never counted.
    buffer.release();
    EXPECT_FALSE(buffer.isInPool());
    EXPECT_EQ(0, timesInPool(&buffer));
    EXPECT_EQ(allocated, ByteBuffer::allocatedBytes());
}

TEST(ByteBuffer, MovingTheLength) {
    // Code 1 means no throw. adjustLength below zero reports size as the would-be length and index
    // as the capacity: 7 minus 8 gives -1, and 7 plus INT32_MIN gives -2147483641, both against
    // 64. reserve returns the old length 7 and moves the length on.
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> act;
        uint32_t length;  // afterwards
        int code;         // of the failure, or 1 for none
        const char* message;
    };
    // Each case starts from a buffer of capacity 64 holding 7 bytes.
    const Case cases[] = {
        {"setLength to the capacity", [](ByteBuffer& b) { b.setLength(64); }, 64, 1, nullptr},
        {"setLength back", [](ByteBuffer& b) { b.setLength(3); }, 3, 1, nullptr},
        {"setLength past the capacity", [](ByteBuffer& b) { b.setLength(65); }, 7, 0, "Array out of bounds"},
        {"adjustLength below zero", [](ByteBuffer& b) { b.adjustLength(-8); }, 7, -2000,
         "Array Index Exception: size=-1, index=64"},
        {"adjustLength to empty", [](ByteBuffer& b) { b.adjustLength(-7); }, 0, 1, nullptr},
        {"adjustLength within", [](ByteBuffer& b) { b.adjustLength(50); }, 57, 1, nullptr},
        {"adjustLength past the capacity grows", [](ByteBuffer& b) { b.adjustLength(100); }, 107, 1, nullptr},
        {"adjustLength by the most negative", [](ByteBuffer& b) { b.adjustLength(INT32_MIN); }, 7, -2000,
         "Array Index Exception: size=-2147483641, index=64"},
        {"reserve", [](ByteBuffer& b) { EXPECT_EQ(7u, b.reserve(5)); }, 12, 1, nullptr},
        {"reserve past the capacity grows", [](ByteBuffer& b) { EXPECT_EQ(7u, b.reserve(60)); }, 67, 1,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh 64-byte buffer holding 7 bytes for each case, so the cases do not affect each
        // other.
        ByteBuffer buffer(64);
        const auto seven = pattern(7);
        buffer.write(seven.data(), 7);
        Exception* e = thrownBy([&] { c.act(buffer); });
        if (c.code == 1) {
            EXPECT_EQ(nullptr, e);
        } else {
            ASSERT_NE(nullptr, e);
            EXPECT_EQ(c.code, e->getCode());
            EXPECT_STREQ(c.message, e->getMessage());
        }
        EXPECT_EQ(c.length, buffer.length());
        // In every case, the length never passes the capacity and the first bytes survive.
        EXPECT_GE(buffer.capacity(), buffer.length());
        EXPECT_EQ(0, std::memcmp(seven.data(), buffer.data(), std::min(7u, buffer.length())));
    }
}

TEST(ByteBuffer, ReservedHeaderIsFilledInLater) {
    ByteBuffer buffer(4);
    // reserve(4) keeps room at offset 0; writeString adds body and a zero byte for a length of 9,
    // and setLength moves back to write 9 big-endian into the room, then forward to the end again.
    const uint32_t header = buffer.reserve(4);
    buffer.writeString("body");
    const uint32_t end = buffer.length();
    buffer.setLength(header);
    buffer.writeInt(static_cast<int32_t>(end));
    buffer.setLength(end);
    const std::vector<unsigned char> expected = {0, 0, 0, 9, 'b', 'o', 'd', 'y', 0};
    EXPECT_EQ(expected, contents(buffer));
}

TEST(ByteBuffer, FlagsAreOnlyRecorded) {
    // close and finish only set flags: writes still go through, seek still refuses, and clear
    // drops the flags and the length but keeps the 16-byte capacity.
    ByteBuffer buffer(16);
    buffer.close();
    buffer.finish();
    buffer.writeInt(1);
    buffer.writeByte(2);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 1, 2}), contents(buffer));
    EXPECT_TRUE(buffer.isClosed());
    EXPECT_TRUE(buffer.isFinished());
    Exception* e = thrownBy([&] { buffer.seek(0); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Seek not supported.", e->getMessage());
    buffer.clear();
    EXPECT_FALSE(buffer.isClosed());
    EXPECT_FALSE(buffer.isFinished());
    EXPECT_EQ(0u, buffer.length());
    EXPECT_EQ(16u, buffer.capacity());
}

TEST(ByteBuffer, CopyTo) {
    ByteBuffer buffer(8);
    const auto five = pattern(5);
    buffer.write(five.data(), 5);
    unsigned char target[5] = {};
    // A target of 4 for 5 bytes throws -104 before anything is written; copyTo returns the length
    // copied.
    Exception* e = thrownBy([&] { buffer.copyTo(target, 4); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-104, e->getCode());
    EXPECT_STREQ("Buffer capacity is 4, size is 5", e->getMessage());
    EXPECT_EQ(0, target[0]);
    EXPECT_EQ(5u, buffer.copyTo(target, 5));
    EXPECT_EQ(0, std::memcmp(five.data(), target, 5));
}

// Requests whose sizes pass the 32-bit range are refused before anything
// changes. The source pointer is never read, so no large memory is needed.
TEST(ByteBuffer, SizesPastThe32BitRangeAreRefused) {
    struct Case {
        const char* name;
        uint32_t capacity;
        uint32_t length;
        std::function<void(ByteBuffer&)> act;
        const char* message;
    };
    static const unsigned char source[1] = {};
    // Each expected size is the request the growth rule would make: 0 rounded up gives 2^32; 64
    // tripled is 192, plus UINT32_MAX-5 gives 4294967482; 16384 tripled is 49152, plus
    // UINT32_MAX-100 gives 4295016347; 192 plus UINT32_MAX gives 4294967487.
    const Case cases[] = {
        {"first growth rounds past the range", 0, 0, [](ByteBuffer& b) { b.ensureCapacity(UINT32_MAX); },
         "Out of Memory allocating 4294967296 bytes"},
        {"length plus write", 64, 10, [](ByteBuffer& b) { b.write(source, UINT32_MAX - 5); },
         "Out of Memory allocating 4294967482 bytes"},
        {"tripled plus extra", 16384, 10, [](ByteBuffer& b) { b.ensureCapacity(UINT32_MAX - 100); },
         "Out of Memory allocating 4295016347 bytes"},
        {"reserve", 64, 64, [](ByteBuffer& b) { b.reserve(UINT32_MAX); },
         "Out of Memory allocating 4294967487 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer buffer(c.capacity);
        buffer.setLength(c.length);
        // The pointer, counter, length and capacity are saved, so the refusal can be shown to
        // change none of them.
        unsigned char* data = buffer.data();
        const uint64_t allocated = ByteBuffer::allocatedBytes();
        Exception* e = thrownBy([&] { c.act(buffer); });
        ASSERT_NE(nullptr, dynamic_cast<IOException*>(e));
        EXPECT_EQ(-101, e->getCode());
        EXPECT_STREQ(c.message, e->getMessage());
        EXPECT_EQ(c.length, buffer.length());
        EXPECT_EQ(c.capacity, buffer.capacity());
        EXPECT_EQ(data, buffer.data());
        EXPECT_EQ(allocated, ByteBuffer::allocatedBytes());
    }
}

TEST(ByteBuffer, PoolReusesReleasedBuffers) {
    ByteBuffer* buffer = ByteBuffer::obtain();
    ASSERT_NE(nullptr, buffer);
    EXPECT_FALSE(buffer->isInPool());
    const auto bytes = pattern(100);
    buffer->write(bytes.data(), 100);
    buffer->finish();
    buffer->close();
    const uint32_t capacity = buffer->capacity();

    // release puts the buffer at the head of the free list.
    buffer->release();
    EXPECT_TRUE(buffer->isInPool());
    EXPECT_EQ(buffer, g_bufferPool);

    // Taking the head again gives the same buffer, unlinked and reset: length 0, flags cleared,
    // memory kept.
    ByteBuffer* again = ByteBuffer::obtain();
    EXPECT_EQ(buffer, again);
    EXPECT_FALSE(again->isInPool());
    EXPECT_EQ(nullptr, again->nextFree());
    EXPECT_EQ(0u, again->length());
    EXPECT_FALSE(again->isClosed());
    EXPECT_FALSE(again->isFinished());
    EXPECT_EQ(capacity, again->capacity());
    again->release();
}

TEST(ByteBuffer, DoubleReleaseListsTheBufferOnce) {
    ByteBuffer* first = ByteBuffer::obtain();
    ByteBuffer* second = ByteBuffer::obtain();
    ASSERT_NE(first, second);
    first->release();
    second->release();
    // The second release of first finds it already listed and leaves the list as it was, so second
    // stays at the head.
    first->release();
    EXPECT_EQ(1, timesInPool(first));
    EXPECT_EQ(1, timesInPool(second));
    EXPECT_EQ(second, g_bufferPool);

    // Handed out once only.
    ByteBuffer* a = ByteBuffer::obtain();
    ByteBuffer* b = ByteBuffer::obtain();
    EXPECT_EQ(second, a);
    EXPECT_EQ(first, b);
    EXPECT_EQ(0, timesInPool(first));
    a->release();
    b->release();
}

TEST(ByteBuffer, ObtainWithCapacity) {
    ByteBuffer* buffer = ByteBuffer::obtainWithCapacity(20000);
    // The capacity is at least the request; the growth rule may give more.
    EXPECT_GE(buffer->capacity(), 20000u);
    EXPECT_EQ(0u, buffer->length());
    buffer->release();

    // A refused growth hands the buffer back to the pool.
    Exception* e = thrownBy([] { ByteBuffer::obtainWithCapacity(UINT32_MAX); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-101, e->getCode());
    EXPECT_EQ(buffer, g_bufferPool);
    EXPECT_EQ(1, timesInPool(buffer));
}

TEST(ByteBuffer, AllocatedBytesAccounting) {
    struct Step {
        const char* name;
        std::function<void()> act;
        int64_t change;
    };
    std::unique_ptr<ByteBuffer> sized;
    ByteBuffer* pooled = nullptr;
    unsigned char memory[32];
    std::unique_ptr<ByteBuffer> fixed;
    const auto bytes = pattern(20000);
    // Changes per step: +1000 for a sized buffer; the 1001-byte write triples 1000 to 3000, for
    // +2000; size 0 allocates nothing; obtain, release and fixed memory add nothing; destroying
    // the sized buffer frees 3000.
    const Step steps[] = {
        {"sized buffer", [&] { sized = std::make_unique<ByteBuffer>(1000); }, 1000},
        {"sized growth", [&] { sized->write(bytes.data(), 1001); }, 2000},
        {"sized 0", [&] { ByteBuffer none(0); }, 0},
        {"obtain", [&] { pooled = ByteBuffer::obtain(); }, 0},
        {"release", [&] { pooled->release(); }, 0},
        {"obtain again", [&] { pooled = ByteBuffer::obtain(); }, 0},
        {"fixed buffer", [&] { fixed = std::make_unique<ByteBuffer>(memory, 32); }, 0},
        {"fixed buffer destroyed", [&] { fixed.reset(); }, 0},
        {"sized destroyed", [&] { sized.reset(); }, -3000},
        {"release at the end", [&] { pooled->release(); }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int64_t before = ByteBuffer::allocatedBytes();
        step.act();
        EXPECT_EQ(step.change, static_cast<int64_t>(ByteBuffer::allocatedBytes()) - before);
    }

    // The growth of a pooled buffer counts too; a buffer that was reused from the
    // pool already holds memory, so the change is measured against its capacity.
    ByteBuffer* grown = ByteBuffer::obtain();
    // A buffer reused from the pool may already hold memory, so the growth is measured as the new
    // capacity minus the old.
    const int64_t before = ByteBuffer::allocatedBytes();
    const uint32_t capacity = grown->capacity();
    const auto more = pattern(capacity + 1);
    grown->write(more.data(), capacity + 1);
    EXPECT_EQ(int64_t{grown->capacity()} - capacity,
              static_cast<int64_t>(ByteBuffer::allocatedBytes()) - before);
    grown->release();
}

// Sets the byte counter close to the top of the 32-bit range for one test, as
// when two sized buffers of about 2 GiB each are held.
class CounterNear32BitTop : public ::testing::Test {
  protected:
    // 100 below the 32-bit top, so the first 16384-byte allocation carries the counter past 4 GiB
    // - 1.
    static constexpr uint64_t kPreset = UINT32_MAX - 100;

    void SetUp() override {
        MutexLock lock(g_bufferPoolMutex);
        // Saved and replaced under the pool mutex, the same one that timesInPool takes.
        saved_ = g_bufferBytesAllocated.load();
        g_bufferBytesAllocated.store(kPreset);
    }
    void TearDown() override {
        MutexLock lock(g_bufferPoolMutex);
        // Removes the preset and restores the saved value, while keeping any net change made
        // during the test.
        g_bufferBytesAllocated.store(g_bufferBytesAllocated.load() - kPreset + saved_);
    }

  private:
    uint64_t saved_ = 0;
};

// The counter is a statistic: a total past 4 GiB - 1 refuses nothing and is
// counted exactly, in both directions.
TEST_F(CounterNear32BitTop, AllocationsPastTheTopSucceedAndAreCountedExactly) {
    {
        ByteBuffer sized(16384);
        EXPECT_NE(nullptr, sized.data());
        EXPECT_EQ(kPreset + 16384, ByteBuffer::allocatedBytes());

        ByteBuffer grown;
        // The first byte into an empty buffer allocates 16384, counted on top of the sized
        // buffer's.
        grown.writeByte(1);
        EXPECT_EQ(16384u, grown.capacity());
        EXPECT_EQ(kPreset + 2 * 16384, ByteBuffer::allocatedBytes());

        const auto more = pattern(16384);
        grown.write(more.data(), 16384);
        EXPECT_EQ(49152u, grown.capacity());
        // Tripling replaces the 16384 bytes with 49152, so the counter holds the preset plus 16384
        // plus 49152.
        EXPECT_EQ(kPreset + 16384 + 49152, ByteBuffer::allocatedBytes());
    }
    // Both buffers are freed at the end of the scope, bringing the counter back to exactly the
    // preset.
    EXPECT_EQ(kPreset, ByteBuffer::allocatedBytes());
}

// 8 threads each obtain, fill, check and release a buffer 500 times, while a shared set catches
// any buffer held by two threads at once.
TEST(ByteBuffer, PoolSharedByManyThreads) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 500;

    std::set<const ByteBuffer*> poolBefore;
    int64_t capacityBefore = 0;
    {
        MutexLock lock(g_bufferPoolMutex);
        for (const ByteBuffer* b = g_bufferPool; b != nullptr; b = b->nextFree()) {
            poolBefore.insert(b);
            capacityBefore += b->capacity();
        }
    }
    const int64_t allocatedBefore = ByteBuffer::allocatedBytes();

    std::mutex heldGuard;
    std::set<const ByteBuffer*> held;
    std::vector<std::string> failures;
    auto fail = [&](std::string what) {
        std::lock_guard<std::mutex> guard(heldGuard);
        failures.push_back(std::move(what));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                ByteBuffer* buffer = ByteBuffer::obtain();
                {
                    std::lock_guard<std::mutex> guard(heldGuard);
                    // insert fails when another thread already holds the buffer.
                    if (!held.insert(buffer).second)
                        failures.push_back("a buffer was handed to two takers");
                }
                if (buffer->length() != 0 || buffer->isInPool())
                    fail("obtained buffer not cleared");
                // Sizes from 1 to 40000 vary by round and thread, so growth happens at different
                // times on different threads.
                const auto bytes = pattern(1 + (round * 977 + t * 131) % 40000, t);
                buffer->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
                if (contents(*buffer) != bytes)
                    fail("contents changed while held");
                {
                    std::lock_guard<std::mutex> guard(heldGuard);
                    // Erased before release, since the buffer may be taken again as soon as it is
                    // back in the list.
                    held.erase(buffer);
                }
                buffer->release();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(failures.empty()) << failures.front();

    // Every buffer is back in the list exactly once, and the counter grew by
    // exactly the memory that the list now holds beyond what it held before.
    std::set<const ByteBuffer*> poolAfter;
    int64_t capacityAfter = 0;
    {
        MutexLock lock(g_bufferPoolMutex);
        for (const ByteBuffer* b = g_bufferPool; b != nullptr; b = b->nextFree()) {
            EXPECT_TRUE(poolAfter.insert(b).second) << "listed twice";
            EXPECT_TRUE(b->isInPool());
            capacityAfter += b->capacity();
        }
    }
    // Each thread held at most one buffer at a time, so at most 8 new buffers can have joined the
    // list.
    EXPECT_LE(poolAfter.size(), poolBefore.size() + kThreads);
    for (const ByteBuffer* b : poolBefore)
        EXPECT_EQ(1u, poolAfter.count(b));
    // The memory held by the list grew by exactly as much as the counter grew.
    EXPECT_EQ(capacityAfter - capacityBefore,
              static_cast<int64_t>(ByteBuffer::allocatedBytes()) - allocatedBefore);
}

}  // namespace
}  // namespace OSTKIT
