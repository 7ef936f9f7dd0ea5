/*
 * Serves bytes from a borrowed array by advancing pos_ toward size_; every read, skip and
 * readShort moves the same position, and only rewind sets it back to 0.
 */
#include "support/memory_reader.h"

#include <cstring>

#include "support/exception.h"

namespace OSTKIT {

int MemoryReader::readByte() {
    if (pos_ == size_)
        return -1;
    return data_[pos_++];
}

int MemoryReader::read(unsigned char* buf, int n) {
    if (pos_ == size_)
        return -1;
    uint32_t left = size_ - pos_;
    // A negative n copies nothing; otherwise the count is clamped to what is left, so asking for
    // 10 bytes with 4 left copies 4.
    uint32_t count = n < 0 ? 0 : (static_cast<uint32_t>(n) < left ? static_cast<uint32_t>(n) : left);
    std::memcpy(buf, data_ + pos_, count);
    pos_ += count;
    return static_cast<int>(count);
}

void MemoryReader::readFully(unsigned char* buf, uint32_t n) {
    // A request beyond what an int can count can never be satisfied by one read.
    int request = n > 0x7fffffffu ? 0x7fffffff : static_cast<int>(n);
    if (read(buf, request) != static_cast<int>(n) || n > 0x7fffffffu)
        throw new EOFException();
}

void MemoryReader::skip(int64_t n) {
    if (n < 0)
        throw new IOException(0, "Negative skip not supported");
    uint32_t left = size_ - pos_;
    // Clamped to what is left, so a long skip stops at size_ without an error.
    pos_ += n <= static_cast<int64_t>(left) ? static_cast<uint32_t>(n) : left;
}

void MemoryReader::skipFully(int64_t n) {
    // The check comes before skipping, so a failing request leaves the position unchanged.
    if (n > 0 && static_cast<int64_t>(size_ - pos_) < n)
        throw new EOFException();
    skip(n);
}

int16_t MemoryReader::readShort() {
    unsigned char bytes[2];
    readFully(bytes, 2);
    // The bytes 0xFF and 0xFE give 0xFFFE, which reads as -2.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] << 8 | bytes[1]));
}

}  // namespace OSTKIT
