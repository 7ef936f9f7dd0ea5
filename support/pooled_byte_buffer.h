// A buffer taken from the process-wide pool (ByteBuffer::obtain) and handed
// back on every way out of its scope.
#pragma once

#include "support/byte_buffer.h"

namespace OSTKIT {

class PooledByteBuffer {
  public:
    PooledByteBuffer() : buffer_(ByteBuffer::obtain()) {}
    ~PooledByteBuffer() {
        try {
            buffer_->release();
        } catch (...) {
            // The pool's lock refused (it cannot, short of a broken system): the
            // buffer stays out of the pool rather than the destructor throwing.
        }
    }
    PooledByteBuffer(const PooledByteBuffer&) = delete;
    PooledByteBuffer& operator=(const PooledByteBuffer&) = delete;

    ByteBuffer* operator->() const { return buffer_; }
    ByteBuffer* get() const { return buffer_; }

  private:
    ByteBuffer* buffer_;
};

}  // namespace OSTKIT
