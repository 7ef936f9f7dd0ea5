#include "support/byte_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "support/exception.h"
#include "support/mutex.h"

namespace OSTKIT {

ByteBuffer* g_bufferPool = nullptr;
std::atomic<uint64_t> g_bufferBytesAllocated{0};

namespace {

// The first allocation of a buffer is a multiple of this.
constexpr uint64_t kFirstGrowthUnit = 16384;
// Below this capacity a growth triples the buffer; from here on it adds what is
// needed plus kFirstGrowthUnit.
constexpr uint64_t kTriplingLimit = 1024000;

// Capacity after a growth that must hold need bytes, of which extra are new.
// May lie past the 32-bit range; the caller refuses that.
uint64_t grownCapacity(uint32_t capacity, uint32_t extra, uint64_t need) {
    if (capacity == 0)
        return (extra + kFirstGrowthUnit - 1) / kFirstGrowthUnit * kFirstGrowthUnit;
    if (capacity < kTriplingLimit) {
        uint64_t tripled = 3 * uint64_t{capacity};
        return tripled < need ? tripled + extra : tripled;
    }
    return uint64_t{capacity} + extra + kFirstGrowthUnit;
}

[[noreturn]] void throwGrowthRefused(uint64_t newCapacity) {
    throw new IOException(-101, "Out of Memory allocating %llu bytes",
                          static_cast<unsigned long long>(newCapacity));
}

// Whether p points into the n bytes at base.
bool pointsInto(const unsigned char* p, const unsigned char* base, uint32_t n) {
    std::less_equal<const unsigned char*> notAfter;
    return base != nullptr && notAfter(base, p) && !notAfter(base + n, p);
}

}  // namespace

ByteBuffer::ByteBuffer(uint32_t capacity) {
    if (capacity == 0)
        return;
    countAllocation(capacity);
    data_ = static_cast<unsigned char*>(std::calloc(capacity, 1));
    if (data_ == nullptr) {
        uncountAllocation(capacity);
        throw new OutOfMemoryError(capacity);
    }
    capacity_ = capacity;
}

ByteBuffer::ByteBuffer(unsigned char* memory, uint32_t capacity)
    : data_(memory), capacity_(capacity), fixed_(1) {}

ByteBuffer::~ByteBuffer() {
    if (fixed_ || data_ == nullptr)
        return;
    std::free(data_);
    try {
        uncountAllocation(capacity_);
    } catch (...) {
        // The pool's lock is gone (process exit); the count no longer matters.
    }
}

void ByteBuffer::writeByte(int b) {
    if (length_ == capacity_)
        ensureCapacity(1);
    data_[length_++] = static_cast<unsigned char>(b);
}

void ByteBuffer::write(const unsigned char* buf, uint32_t n) {
    if (n == 0)
        return;
    if (n > capacity_ - length_) {
        // The source may lie in this buffer's own memory, which a growth can move.
        const bool ownBytes = pointsInto(buf, data_, capacity_);
        const std::size_t offset = ownBytes ? static_cast<std::size_t>(buf - data_) : 0;
        ensureCapacity(n);
        if (ownBytes)
            buf = data_ + offset;
    }
    std::memmove(data_ + length_, buf, n);
    length_ += n;
}

void ByteBuffer::clear() {
    length_ = 0;
    closed_ = 0;
    finished_ = 0;
}

void ByteBuffer::ensureCapacity(uint32_t extra) {
    const uint64_t need = uint64_t{length_} + extra;
    if (need <= capacity_)
        return;
    if (fixed_)
        throw new IOException(-101, "Buffer overflow");
    const uint64_t newCapacity = grownCapacity(capacity_, extra, need);
    if (newCapacity > UINT32_MAX)
        throwGrowthRefused(newCapacity);
    const uint32_t growth = static_cast<uint32_t>(newCapacity) - capacity_;
    // Counted first, so that a failure of the count's lock leaves the buffer as it was.
    countAllocation(growth);
    void* grown = std::realloc(data_, static_cast<std::size_t>(newCapacity));
    if (grown == nullptr) {
        uncountAllocation(growth);
        throwGrowthRefused(newCapacity);
    }
    data_ = static_cast<unsigned char*>(grown);
    capacity_ = static_cast<uint32_t>(newCapacity);
}

uint32_t ByteBuffer::reserve(uint32_t n) {
    const uint32_t start = length_;
    ensureCapacity(n);
    length_ += n;
    return start;
}

void ByteBuffer::adjustLength(int32_t delta) {
    if (delta > 0) {
        const uint32_t raise = static_cast<uint32_t>(delta);
        if (raise > capacity_ - length_)
            ensureCapacity(raise);
        length_ += raise;
        return;
    }
    // Worked out in 64 bits so that lengths past 2 GiB do not look negative.
    const int64_t lowered = int64_t{length_} + delta;
    if (lowered < 0)
        throw new ArrayIndexException(static_cast<int>(lowered), static_cast<int>(capacity_));
    length_ = static_cast<uint32_t>(lowered);
}

void ByteBuffer::setLength(uint32_t n) {
    if (n > capacity_)
        throw new IOException(0, "Array out of bounds");
    length_ = n;
}

uint32_t ByteBuffer::copyTo(unsigned char* target, uint32_t targetCapacity) const {
    if (targetCapacity < length_)
        throw new IOException(-104, "Buffer capacity is %u, size is %u", targetCapacity, length_);
    if (length_ != 0)
        std::memcpy(target, data_, length_);
    return length_;
}

ByteBuffer* ByteBuffer::obtain() {
    MutexLock lock(g_bufferPoolMutex);
    ByteBuffer* buffer = g_bufferPool;
    if (buffer == nullptr) {
        buffer = new (std::nothrow) ByteBuffer();
        if (buffer == nullptr)
            throw new OutOfMemoryError(static_cast<unsigned>(sizeof(ByteBuffer)));
        return buffer;
    }
    g_bufferPool = buffer->nextFree_;
    buffer->nextFree_ = nullptr;
    buffer->inPool_ = 0;
    buffer->clear();
    return buffer;
}

ByteBuffer* ByteBuffer::obtainWithCapacity(uint32_t n) {
    ByteBuffer* buffer = obtain();
    try {
        buffer->ensureCapacity(n);
    } catch (...) {
        buffer->release();
        throw currentException();
    }
    return buffer;
}

void ByteBuffer::release() {
    if (fixed_)
        return;
    MutexLock lock(g_bufferPoolMutex);
    if (inPool_)
        return;
    clear();
    nextFree_ = g_bufferPool;
    g_bufferPool = this;
    inPool_ = 1;
}

uint64_t ByteBuffer::allocatedBytes() {
    return g_bufferBytesAllocated.load(std::memory_order_relaxed);
}

void ByteBuffer::countAllocation(uint32_t bytes) {
    MutexLock lock(g_bufferPoolMutex);
    g_bufferBytesAllocated.store(g_bufferBytesAllocated.load(std::memory_order_relaxed) + bytes,
                                 std::memory_order_relaxed);
}

void ByteBuffer::uncountAllocation(uint32_t bytes) {
    MutexLock lock(g_bufferPoolMutex);
    g_bufferBytesAllocated.store(g_bufferBytesAllocated.load(std::memory_order_relaxed) - bytes,
                                 std::memory_order_relaxed);
}

}  // namespace OSTKIT
