/*
 * Checks BlockStreamReader against streams framed by appendBlock and fed in through a PieceReader:
 * payloads come out in order, each with its block's tag, and reads stop at the end of the block
 * marked last. Closing closes the upstream once, and any later read throws. Framing errors are
 * passed on as exceptions: a first byte other than STX (0x02), or a stream cut short inside a
 * payload.
 */
#include "crypto/block_stream_reader.h"

#include <gtest/gtest.h>

#include <memory>

#include "crypto/cipher_context.h"
#include "tests/crypto/cipher_test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::pattern;
using testing::PieceReader;
using testing::thrownBy;

// Frame layout is the 0x02 byte, the payload length as 4 big-endian bytes, the last flag, the tag
// as 4 big-endian bytes, then the payload. For example, 5 bytes with last=1 and tag -2 give 02 00
// 00 00 05 01 FF FF FF FE and then the payload.
void appendBlock(Bytes& stream, const Bytes& payload, uint8_t last, int32_t tag) {
    uint32_t length = static_cast<uint32_t>(payload.size());
    stream.push_back(0x02);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<unsigned char>(length >> shift));
    stream.push_back(last);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<unsigned char>(static_cast<uint32_t>(tag) >> shift));
    stream.insert(stream.end(), payload.begin(), payload.end());
}

TEST(TaggedReader, TagIsZero) {
    TaggedReader reader;
    EXPECT_EQ(0, reader.tag());
}

// The 20000-byte first payload needs several 3000-byte reads. Before any read the tag is still 0.
TEST(BlockStreamReader, HandsOutThePayloadsInOrderWithTheirTags) {
    Bytes first = pattern(20000, 1);
    Bytes second = pattern(5, 9);
    Bytes stream;
    appendBlock(stream, first, 0, 1);
    appendBlock(stream, second, 1, -2);
    PieceReader upstream(stream, 999);
    CipherContext context;
    int streamData = 0;
    std::unique_ptr<BlockStreamReader> reader(context.newBlockStreamReader(&upstream, &streamData));
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(0, reader->tag());

    Bytes out;
    Bytes piece(3000);
    int n;
    // The loop stops as soon as exactly the first payload has arrived. The later equality only
    // holds if no read runs past the end of a block.
    while (out.size() < first.size() && (n = reader->read(piece.data(), 3000)) > 0) {
        EXPECT_EQ(1, reader->tag());
        out.insert(out.end(), piece.begin(), piece.begin() + n);
    }
    EXPECT_EQ(first, out);
    // The first byte of the second block switches the tag to that block's -2.
    EXPECT_EQ(second[0], reader->readByte());
    EXPECT_EQ(-2, reader->tag());
    // These are the 4 bytes left of the 5-byte second payload. That block is marked last, so
    // reading then ends with -1 from both read and readByte.
    EXPECT_EQ(4, reader->read(piece.data(), 3000));
    EXPECT_EQ(Bytes(second.begin() + 1, second.end()), Bytes(piece.begin(), piece.begin() + 4));
    EXPECT_EQ(-1, reader->read(piece.data(), 3000));
    EXPECT_EQ(-1, reader->readByte());
}

TEST(BlockStreamReader, CloseClosesUpstreamOnceAndEndsReading) {
    struct Case {
        const char* name;
        bool readFirst;
    };
    for (const Case& c : {Case{"before any read", false}, Case{"after a read", true}}) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        appendBlock(stream, pattern(4, 1), 1, 7);
        PieceReader upstream(stream);
        CipherContext context;
        BlockStreamReader reader(&context, nullptr, &upstream);
        if (c.readFirst) {
            // pattern(4, 1) begins with byte 1, because seed 1 plus 0 * 7 is 1.
            EXPECT_EQ(1, reader.readByte());
        }
        reader.close();
        reader.close();
        EXPECT_EQ(1, upstream.closes);
        EXPECT_TRUE(reader.isClosed());
        // A read after close throws IOException with code -2012, whether or not anything was read
        // first.
        auto* e = thrownBy<OSTKIT::IOException>([&] { reader.readByte(); });
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(-2012, e->getCode());
    }
}

TEST(BlockStreamReader, FramingFailuresPassThrough) {
    // This is a well-formed 10-byte header and 1 payload byte, except that it opens with 0x03
    // instead of STX.
    Bytes notStx = {0x03, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0x41};
    Bytes cut;
    appendBlock(cut, pattern(10, 1), 1, 3);
    // The frame is a 10-byte header plus 10 payload bytes, 20 in all. Cutting it to 16 leaves the
    // header promising 10 bytes when only 6 remain, so the read ends in EOFException.
    cut.resize(cut.size() - 4);
    {
        PieceReader upstream(notStx);
        CipherContext context;
        BlockStreamReader reader(&context, nullptr, &upstream);
        auto* e = thrownBy<OSTKIT::IOException>([&] { reader.readByte(); });
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(-2312, e->getCode());
        EXPECT_STREQ("Did not get STX", e->getMessage());
    }
    {
        PieceReader upstream(cut);
        CipherContext context;
        BlockStreamReader reader(&context, nullptr, &upstream);
        unsigned char buf[16];
        EXPECT_NE(nullptr, thrownBy<OSTKIT::EOFException>([&] { reader.read(buf, 16); }));
    }
}

}  // namespace
}  // namespace corvane
