/*
 * Joins the payloads of framed blocks into one stream. BlockStreamReader creates its frame reader
 * at construction but reads no header until the first readByte or read, when ensureInner starts
 * the frame reader and wraps it in a BlockPayloadReader that every later read goes through.
 * Closing walks down the chain once: payload reader, frame reader, upstream.
 * CipherContext::newBlockStreamReader turns allocation failure into null.
 */
#include "crypto/block_stream_reader.h"

#include <new>

#include "crypto/cipher_context.h"
#include "support/exception.h"

namespace corvane {

namespace {

// Reads the payloads that a block reader hands out; closing it closes the
// block reader, which closes the framed stream.
class BlockPayloadReader : public OSTKIT::Reader {
  public:
    explicit BlockPayloadReader(OSTKIT::BlockReader* frames) : frames_(frames) {}

    int readByte() override { return frames_->readByte(); }
    int read(unsigned char* buf, int n) override { return frames_->read(buf, n); }
    int64_t available() override { return frames_->available(); }
    void close() override {
        if (isClosed())
            return;
        frames_->close();
        Reader::close();
    }

  private:
    OSTKIT::BlockReader* frames_;
};

}  // namespace

BlockStreamFrameReader::BlockStreamFrameReader(CipherContext* context, OSTKIT::Reader* upstream,
                                               OSTKIT::Reader** payloadReaderSlot)
    : BlockReader(upstream, payloadBuffer_, kBufferSize),
      context_(context),
      payloadReaderSlot_(payloadReaderSlot) {}

BlockStreamReader::BlockStreamReader(CipherContext* context, void* streamData, OSTKIT::Reader* upstream)
    : payloadReader_(nullptr),
      context_(context),
      upstream_(upstream),
      frameReader_(nullptr),
      streamData_(streamData) {
    // An allocation failure here throws std::bad_alloc, which newBlockStreamReader catches.
    frameReader_ = new BlockStreamFrameReader(context, upstream, &payloadReader_);
}

BlockStreamReader::~BlockStreamReader() {
    // The payload reader points at the frame reader, so it is deleted first.
    delete payloadReader_;
    delete frameReader_;
}

void BlockStreamReader::ensureInner() {
    ensureOpen();
    if (payloadReader_ != nullptr)
        return;
    // If start throws, payloadReader_ stays null and the next call runs start again.
    frameReader_->start();
    payloadReader_ = new (std::nothrow) BlockPayloadReader(frameReader_);
    if (payloadReader_ == nullptr)
        throw new OSTKIT::OutOfMemoryError(sizeof(BlockPayloadReader));
}

int BlockStreamReader::readByte() {
    ensureInner();
    return payloadReader_->readByte();
}

int BlockStreamReader::read(unsigned char* buf, int n) {
    ensureInner();
    return payloadReader_->read(buf, n);
}

void BlockStreamReader::close() {
    if (isClosed())
        return;
    // Only one of the two is closed, because the payload reader's close already closes the frame
    // reader.
    if (payloadReader_ != nullptr) {
        payloadReader_->close();
    } else if (frameReader_ != nullptr) {
        frameReader_->close();
    }
    Reader::close();
}

int32_t BlockStreamReader::tag() {
    // Forwards without ensureInner, so it neither checks for a closed reader nor reads a header.
    return frameReader_->tag();
}

BlockStreamReader* CipherContext::newBlockStreamReader(OSTKIT::Reader* upstream, void* streamData) {
    try {
        return new BlockStreamReader(this, streamData, upstream);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace corvane
