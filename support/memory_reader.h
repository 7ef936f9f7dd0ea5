// Reads a caller-owned byte array, which must stay alive while the reader is used.
#pragma once

#include <cstdint>

#include "support/reader.h"

namespace OSTKIT {

class MemoryReader : public Reader {
  public:
    MemoryReader(const unsigned char* data, uint32_t size) : data_(data), pos_(0), size_(size) {}

    int readByte() override;
    // -1 at the end whatever n is; otherwise copies the smaller of n and what is left.
    int read(unsigned char* buf, int n) override;
    void readFully(unsigned char* buf, uint32_t n) override;
    void skip(int64_t n) override;
    void skipFully(int64_t n) override;
    void rewind() override { pos_ = 0; }
    int64_t available() override { return static_cast<int64_t>(size_) - pos_; }

    uint32_t position() const { return pos_; }
    // Two bytes, the first the high byte, as a signed 16-bit value.
    int16_t readShort();

  private:
    const unsigned char* data_;
    uint32_t pos_;
    uint32_t size_;
};

}  // namespace OSTKIT
