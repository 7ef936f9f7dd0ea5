/*
 * Implements the base writer's defaults: with a delegate, every call is forwarded; without one,
 * writeByte and seek throw, write is built from writeByte, and finish and close only set the flags
 * that ensureWritable and ensureOpen test.
 */
#include "support/writer.h"

#include <cstring>

#include "support/byte_order.h"
#include "support/exception.h"

namespace OSTKIT {

void Writer::writeByte(int b) {
    if (delegate_ == nullptr)
        throw new IOException(-1001, "Not implemented");
    delegate_->writeByte(b);
}

void Writer::write(const unsigned char* buf, uint32_t n) {
    if (delegate_ != nullptr) {
        delegate_->write(buf, n);
        return;
    }
    // Each byte goes through the virtual writeByte, so a subclass that overrides only writeByte
    // gets write as well.
    for (uint32_t i = 0; i < n; ++i)
        writeByte(buf[i]);
}

void Writer::flush() {
    if (delegate_ != nullptr)
        delegate_->flush();
}

void Writer::finish() {
    if (delegate_ != nullptr) {
        delegate_->finish();
    } else {
        finished_ = 1;
    }
}

void Writer::close() {
    if (delegate_ != nullptr) {
        delegate_->close();
    } else {
        closed_ = 1;
    }
}

bool Writer::isClosed() {
    return delegate_ != nullptr ? delegate_->isClosed() : closed_ != 0;
}

bool Writer::isFinished() {
    return delegate_ != nullptr ? delegate_->isFinished() : finished_ != 0;
}

void Writer::seek(int64_t position) {
    if (delegate_ == nullptr)
        throw new IOException(0, "Seek not supported.");
    delegate_->seek(position);
}

void Writer::ensureOpen() {
    if (delegate_ != nullptr) {
        delegate_->ensureOpen();
    } else if (isClosed()) {
        throw new IOException(-1023, "Writer has been closed");
    }
}

void Writer::ensureWritable() {
    if (delegate_ != nullptr) {
        delegate_->ensureWritable();
        return;
    }
    ensureOpen();
    // A finished writer is refused with -1024 even while it is still open.
    if (isFinished())
        throw new IOException(-1024, "Writer has been finished.");
}

namespace {

template <typename T>
void writeBigEndian(Writer& writer, T value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    // Example: writeInt(0x01020304) writes 01 02 03 04 in one call.
    if (hostIsLittleEndian())
        reverseBytes(bytes, sizeof value);
    writer.write(bytes, sizeof value);
}

}  // namespace

void Writer::writeShort(int v) {
    // Only the low 16 bits are kept, so 0x12345 is written as 23 45.
    writeBigEndian(*this, static_cast<int16_t>(v));
}

void Writer::writeInt(int32_t v) {
    writeBigEndian(*this, v);
}

void Writer::writeLong(int64_t v) {
    writeBigEndian(*this, v);
}

void Writer::writeString(const char* text) {
    // The length counts the NUL, so "ab" writes three bytes.
    write(reinterpret_cast<const unsigned char*>(text), static_cast<uint32_t>(std::strlen(text) + 1));
}

void Writer::writeBoolean(bool b) {
    writeByte(b ? 1 : 0);
}

}  // namespace OSTKIT
