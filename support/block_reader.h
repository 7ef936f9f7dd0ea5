// Reads a stream cut into STX-framed blocks and hands out the blocks' payloads
// as one continuous stream, through a buffer that the owner supplies.
//
// Each block: 0x02, payload length (4 bytes, unsigned), last flag (1 byte, 1 for
// the last block), tag (4 bytes, signed), payload; integers big-endian. The
// stream ends after the payload of the first block whose flag is 1.
#pragma once

#include <cstdint>

#include "support/reader.h"

namespace OSTKIT {

class BlockReader : public Reader {
  public:
    // inner is not owned (never deleted) but is closed by close(); buffer holds
    // capacity bytes and must outlive the reader. A capacity of 0 throws
    // IOException (code 0).
    BlockReader(Reader* inner, unsigned char* buffer, uint32_t capacity);

    // The next payload byte (0 to 255), or -1 at the end of the stream.
    int readByte() override;
    // Up to n buffered payload bytes, possibly fewer than n although the stream
    // goes on; -1 at the end of the stream.
    int read(unsigned char* out, int n) override;
    // Closes inner the first time; later calls do nothing.
    void close() override;
    // Payload bytes known without reading another header: those buffered plus
    // the rest of the current block; 0 at the end; -1 when a header must be read.
    int64_t available() override;

    // Called after each block header is read, before any of its payload.
    virtual void onBlockHeader(int32_t tag, bool last);

    // The current block's tag (0 before the first header) and last flag.
    int32_t tag() const { return currentTag_; }
    bool isLast() const { return lastBlock_; }

    // Reads the first block header ahead of its payload, so that tag() and
    // isLast() describe the first block. Throws once a header has been read.
    bool start();

  protected:
    // Makes payload available; false at the end of the stream. With headerOnly,
    // returns as soon as a new header has been read.
    bool ensureData(bool headerOnly);
    // Brings the next part of the current block into the buffer.
    void fill();

  private:
    void readHeader();

    Reader* inner_;
    unsigned char* buffer_;
    uint32_t capacity_;
    uint32_t filled_ = 0;
    uint32_t position_ = 0;
    uint32_t blockRemaining_ = 0;
    bool lastBlock_ = false;
    int32_t currentTag_ = 0;
    int blocksRead_ = 0;
};

}  // namespace OSTKIT
