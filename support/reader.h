// Input-stream base class. A reader either produces bytes itself (a subclass
// overrides readByte and read) or forwards to a source reader, which it never
// owns, closes or changes. Integers are read most significant byte first.
#pragma once

#include <cstdint>

namespace OSTKIT {

class Reader {
  public:
    Reader() { clear(); }
    explicit Reader(Reader* source) {
        clear();
        source_ = source;
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    virtual ~Reader() = default;

    // The next byte as 0 to 255, or -1 at the end of the data.
    virtual int readByte();
    // Up to n bytes into buf: the count stored, 0 when n < 1, -1 at the end.
    virtual int read(unsigned char* buf, int n);
    virtual void close();
    // Exactly n bytes, or EOFException.
    virtual void readFully(unsigned char* buf, uint32_t n);
    virtual void skip(int64_t n);
    virtual void skipFully(int64_t n);
    virtual void rewind();
    virtual int64_t available();

    bool isClosed() const;
    void ensureOpen() const;
    int32_t readInt();
    int64_t readLong();
    int16_t readShort();
    // A byte as 0 to 255; EOFException at the end.
    uint8_t readUnsignedByte();
    bool readBoolean();

  protected:
    Reader* source() const { return source_; }

  private:
    void clear() {
        source_ = nullptr;
        closed_ = 0;
    }

    Reader* source_;
    uint8_t closed_;
};

}  // namespace OSTKIT
