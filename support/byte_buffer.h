// A growable byte array that is itself a Writer, so a chain of stream filters
// can end in it. A buffer is one of three kinds:
//   - pooled: taken with ByteBuffer::obtain and handed back with release; the
//     process-wide pool keeps it, with its memory, for the next taker;
//   - sized: a local object created with a starting capacity;
//   - fixed: laid over caller-owned memory, never grown, freed or pooled.
// Besides appending, the length can be moved back and forth within the capacity
// (reserve a header, fill it in later, drop pad bytes).
//
// Sizes are 32-bit. A request whose size would pass the 32-bit range is refused
// with IOException -101 before anything changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "support/writer.h"

namespace OSTKIT {

class ByteBuffer : public Writer {
  public:
    // An empty buffer without memory; the pool creates these.
    ByteBuffer() = default;
    // Owns capacity zero-filled bytes; OutOfMemoryError(capacity) when the heap refuses.
    explicit ByteBuffer(uint32_t capacity);
    // A fixed buffer over the caller's memory, which must outlive the buffer.
    ByteBuffer(unsigned char* memory, uint32_t capacity);
    // Frees owned memory; the bytes are not overwritten.
    ~ByteBuffer() override;

    // Appending ignores the closed and finished flags.
    void writeByte(int b) override;
    void write(const unsigned char* buf, uint32_t n) override;
    // The flags are only recorded; clear() resets them.
    void finish() override { finished_ = 1; }
    void close() override { closed_ = 1; }
    bool isClosed() override { return closed_ != 0; }
    bool isFinished() override { return finished_ != 0; }

    // Length and both flags to 0; memory, capacity and bytes are kept.
    void clear();
    // Makes room for extra bytes behind the current length.
    void ensureCapacity(uint32_t extra);
    // Makes room for n bytes, raises the length by n and returns the old length.
    // The reserved bytes hold whatever the memory held.
    uint32_t reserve(uint32_t n);
    // Raises (growing as needed) or lowers the length by delta.
    void adjustLength(int32_t delta);
    // Sets the length to n, which must not exceed the capacity.
    void setLength(uint32_t n);
    // Copies the held bytes to target and returns their count.
    uint32_t copyTo(unsigned char* target, uint32_t targetCapacity) const;

    uint32_t length() const { return length_; }
    unsigned char* data() const { return data_; }
    uint32_t capacity() const { return capacity_; }
    // Whether the buffer lies over the caller's memory (never grown or freed).
    bool isFixed() const { return fixed_ != 0; }
    // Whether the buffer lies in the pool's free list, and its successor there.
    bool isInPool() const { return inPool_ != 0; }
    ByteBuffer* nextFree() const { return nextFree_; }

    // A cleared buffer from the pool, or a new empty one. The buffer belongs to
    // the caller until it is handed back with release(); it is never deleted.
    static ByteBuffer* obtain();
    // obtain(), then ensureCapacity(n).
    static ByteBuffer* obtainWithCapacity(uint32_t n);
    // Hands a buffer that came from obtain() back to the pool. A fixed buffer,
    // or one already in the pool, is left as it is.
    void release();
    // Total capacity held by all buffers that own their memory (read without the lock).
    static uint64_t allocatedBytes();

  private:
    // Add and take away capacity in g_bufferBytesAllocated. Counting never
    // refuses anything: the total is a statistic.
    static void countAllocation(uint32_t bytes);
    static void uncountAllocation(uint32_t bytes);

    unsigned char* data_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t length_ = 0;
    uint8_t fixed_ = 0;
    uint8_t closed_ = 0;
    uint8_t finished_ = 0;
    uint8_t inPool_ = 0;
    ByteBuffer* nextFree_ = nullptr;
};

// Head of the pool's free list (linked through nextFree); guarded by g_bufferPoolMutex.
extern ByteBuffer* g_bufferPool;
// Total capacity of all buffers that own their memory, pooled ones included;
// 64-bit, because buffers of 32-bit sizes may together hold more than 4 GiB.
// Changed only under g_bufferPoolMutex; atomic so it can be read without the lock.
extern std::atomic<uint64_t> g_bufferBytesAllocated;

}  // namespace OSTKIT
