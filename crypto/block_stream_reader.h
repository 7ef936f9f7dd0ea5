// A reader over the STX block framing (see support/block_reader.h) that hands
// out the payloads of all blocks, in order, as one stream and tells the tag of
// the block being read. The payload is passed on as it stands.
#pragma once

#include <cstdint>

#include "crypto/tagged_reader.h"
#include "support/block_reader.h"

namespace corvane {

class CipherContext;

// The block reader of a BlockStreamReader, with its buffer inline. It keeps
// the context and the owner's payload-reader slot it is given but does not use
// them.
class BlockStreamFrameReader : public OSTKIT::BlockReader {
  public:
    static constexpr uint32_t kBufferSize = 8192;

    BlockStreamFrameReader(CipherContext* context, OSTKIT::Reader* upstream,
                           OSTKIT::Reader** payloadReaderSlot);

  private:
    unsigned char payloadBuffer_[kBufferSize];
    CipherContext* context_;
    OSTKIT::Reader** payloadReaderSlot_;
};

class BlockStreamReader : public TaggedReader {
  public:
    // Neither the context nor upstream is owned; upstream is closed by close().
    // streamData is kept and never read.
    BlockStreamReader(CipherContext* context, void* streamData, OSTKIT::Reader* upstream);
    ~BlockStreamReader() override;

    // The next payload byte (0 to 255), or -1 at the end of the stream.
    int readByte() override;
    // Up to n payload bytes (possibly fewer although the stream goes on), or -1
    // at the end of the stream.
    int read(unsigned char* buf, int n) override;
    // Closes the payload reader (and through it the frame reader and upstream),
    // or the frame reader when no payload has been asked for; once.
    void close() override;
    // The tag of the current block; 0 before the first header is read.
    int32_t tag() override;

    // Throws IOException -2012 when closed; on first use reads the first block
    // header and sets up the payload reader. Framing failures pass through.
    void ensureInner();

  private:
    OSTKIT::Reader* payloadReader_;
    CipherContext* context_;
    OSTKIT::Reader* upstream_;
    BlockStreamFrameReader* frameReader_;
    void* streamData_;
};

}  // namespace corvane
