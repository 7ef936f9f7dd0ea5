// Output-stream base class. A writer either consumes bytes itself (a subclass
// overrides writeByte and write) or forwards every operation to a delegate,
// which it never owns. Integers are written most significant byte first, each
// in one write call. A stream ends in two steps: finish completes the data,
// close releases the target.
#pragma once

#include <cstdint>

namespace OSTKIT {

class Writer {
  public:
    Writer() { clear(); }
    explicit Writer(Writer* delegate) {
        clear();
        delegate_ = delegate;
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    virtual ~Writer() = default;

    virtual void writeByte(int b);
    virtual void write(const unsigned char* buf, uint32_t n);
    virtual void flush();
    virtual void finish();
    virtual void close();
    virtual bool isClosed();
    virtual bool isFinished();
    virtual void seek(int64_t position);

    void ensureOpen();
    void ensureWritable();
    void writeShort(int v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);
    // The text and its terminating NUL.
    void writeString(const char* text);
    void writeBoolean(bool b);

  protected:
    Writer* delegate() const { return delegate_; }

  private:
    void clear() {
        closed_ = 0;
        finished_ = 0;
        delegate_ = nullptr;
    }

    uint8_t closed_;
    uint8_t finished_;
    Writer* delegate_;
};

}  // namespace OSTKIT
