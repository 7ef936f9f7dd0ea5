#include "support/block_reader.h"

#include <cstring>

#include "support/exception.h"

namespace OSTKIT {
namespace {

constexpr uint8_t kStx = 0x02;

}  // namespace

BlockReader::BlockReader(Reader* inner, unsigned char* buffer, uint32_t capacity)
    : inner_(inner), buffer_(buffer), capacity_(capacity) {
    // A buffer that holds nothing never makes progress: every fill would bring
    // 0 bytes and every read would look past the buffer.
    if (capacity == 0)
        throw new IOException(0, "Block buffer capacity is 0; it must be at least 1");
}

int BlockReader::readByte() {
    if (!ensureData(false))
        return -1;
    return buffer_[position_++];
}

int BlockReader::read(unsigned char* out, int n) {
    if (!ensureData(false))
        return -1;
    if (n <= 0)
        return 0;
    uint32_t count = filled_ - position_;
    if (count > static_cast<uint32_t>(n))
        count = static_cast<uint32_t>(n);
    std::memcpy(out, buffer_ + position_, count);
    position_ += count;
    return static_cast<int>(count);
}

void BlockReader::close() {
    if (isClosed())
        return;
    if (inner_ != nullptr)
        inner_->close();
    Reader::close();
}

int64_t BlockReader::available() {
    int64_t known = static_cast<int64_t>(filled_ - position_) + blockRemaining_;
    if (known > 0)
        return known;
    return lastBlock_ ? 0 : -1;
}

void BlockReader::onBlockHeader(int32_t, bool) {}

bool BlockReader::start() {
    ensureOpen();
    if (blocksRead_ > 0)
        throw new IOException(-3213, "First block has already been read.");
    return ensureData(true);
}

bool BlockReader::ensureData(bool headerOnly) {
    ensureOpen();
    // A block of length 0 that is not the last carries nothing: the loop passes
    // on to the next header instead of reporting the end of the stream.
    for (;;) {
        if (position_ < filled_)
            return true;
        if (blockRemaining_ > 0) {
            fill();
            return true;
        }
        if (lastBlock_)
            return false;
        readHeader();
        if (headerOnly)
            return true;
    }
}

void BlockReader::fill() {
    uint32_t n = blockRemaining_ < capacity_ ? blockRemaining_ : capacity_;
    // A length beyond what inner holds ends here with inner's EOFException, read
    // into no more than the buffer holds; the buffer then counts as empty.
    filled_ = 0;
    position_ = 0;
    inner_->readFully(buffer_, n);
    blockRemaining_ -= n;
    filled_ = n;
}

void BlockReader::readHeader() {
    // The fields change only once the whole header has been read.
    if (inner_->readUnsignedByte() != kStx)
        throw new IOException(-2312, "Did not get STX");
    uint32_t length = static_cast<uint32_t>(inner_->readInt());
    bool last = inner_->readBoolean();
    int32_t tag = inner_->readInt();
    blockRemaining_ = length;
    lastBlock_ = last;
    currentTag_ = tag;
    filled_ = 0;
    position_ = 0;
    ++blocksRead_;
    onBlockHeader(currentTag_, lastBlock_);
}

}  // namespace OSTKIT
