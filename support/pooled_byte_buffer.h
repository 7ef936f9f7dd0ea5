// A buffer taken from the process-wide pool (ByteBuffer::obtain) and handed
// back on every way out of its scope.
#pragma once

#include "support/byte_buffer.h"

namespace OSTKIT {

class PooledByteBuffer {
  public:
    PooledByteBuffer() : buffer_(ByteBuffer::obtain()) {}
    ~PooledByteBuffer() { buffer_->release(); }
    PooledByteBuffer(const PooledByteBuffer&) = delete;
    PooledByteBuffer& operator=(const PooledByteBuffer&) = delete;

    ByteBuffer* operator->() const { return buffer_; }
    ByteBuffer* get() const { return buffer_; }

  private:
    ByteBuffer* buffer_;
};

}  // namespace OSTKIT
