/*
 * Implements the base reader's defaults: with a source, each call is forwarded to it; without one,
 * the reader is at its end at once unless a subclass overrides readByte or read, and the composite
 * reads (readFully, skip, the integers) are built from those calls.
 */
#include "support/reader.h"

#include <cstring>

#include "support/byte_order.h"
#include "support/exception.h"

namespace OSTKIT {

int Reader::readByte() {
    return source_ != nullptr ? source_->readByte() : -1;
}

int Reader::read(unsigned char* buf, int n) {
    if (n < 1)
        return 0;
    if (source_ != nullptr)
        return source_->read(buf, n);
    // The loop calls the virtual readByte, so a subclass that overrides only readByte still gets
    // read; it returns a partial count, and -1 only when nothing came.
    for (int i = 0; i < n; ++i) {
        int b = readByte();
        if (b == -1)
            return i == 0 ? -1 : i;
        buf[i] = static_cast<unsigned char>(b);
    }
    return n;
}

void Reader::close() {
    closed_ = 1;
}

void Reader::readFully(unsigned char* buf, uint32_t n) {
    while (n != 0) {
        // A single read takes at most what an int can count.
        int request = n > 0x7fffffffu ? 0x7fffffff : static_cast<int>(n);
        int got = read(buf, request);
        // Both 0 and -1 end the read; bytes already stored in buf stay there.
        if (got < 1)
            throw new EOFException();
        buf += got;
        n -= static_cast<uint32_t>(got);
    }
}

void Reader::skip(int64_t n) {
    if (n < 0)
        throw new IOException(0, "Negative skip not supported");
    for (int64_t skipped = 0; skipped < n; ++skipped) {
        if (readByte() == -1)
            break;
    }
}

void Reader::skipFully(int64_t n) {
    // Called by name, so a subclass's own skip is not used here.
    Reader::skip(n);
}

void Reader::rewind() {
    throw new IOException(0, "rewind not supported");
}

int64_t Reader::available() {
    return source_ != nullptr ? source_->available() : 0;
}

bool Reader::isClosed() const {
    return source_ != nullptr ? source_->isClosed() : closed_ != 0;
}

void Reader::ensureOpen() const {
    if (source_ != nullptr) {
        source_->ensureOpen();
    } else if (closed_) {
        throw new IOException(-2012, "Reader has been closed");
    }
}

namespace {

// Reads sizeof(T) bytes with one readFully and orders them most significant first.
template <typename T>
T readBigEndian(Reader& reader) {
    unsigned char bytes[sizeof(T)];
    reader.readFully(bytes, sizeof bytes);
    // Example: the bytes 00 00 01 02 give the int 258 on any host.
    if (hostIsLittleEndian())
        reverseBytes(bytes, sizeof bytes);
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

int32_t Reader::readInt() {
    return readBigEndian<int32_t>(*this);
}

int64_t Reader::readLong() {
    return readBigEndian<int64_t>(*this);
}

int16_t Reader::readShort() {
    return readBigEndian<int16_t>(*this);
}

uint8_t Reader::readUnsignedByte() {
    int b = readByte();
    if (b < 0)
        throw new EOFException();
    return static_cast<uint8_t>(b);
}

bool Reader::readBoolean() {
    // Only the byte 1 is true; 0, 2 and every other value give false.
    return readUnsignedByte() == 1;
}

}  // namespace OSTKIT
