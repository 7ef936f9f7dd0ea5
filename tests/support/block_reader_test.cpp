/*
 * Checks BlockReader, which serves the payload of a framed stream read from an inner Reader, one
 * caller-given buffer at a time. Each block, as appendBlock writes it, is an STX byte 0x02, a
 * four-byte big-endian length, a last flag, a four-byte big-endian tag and then the payload, so
 * each header is 10 bytes. The reader reads a header only when it needs the next byte. It passes
 * over empty blocks that are not last, and it stops after a block whose flag is exactly 1.
 * MemoryReader supplies the bytes; CountingReader and RecordingBlockReader subclass the two sides
 * to count closes and to log each header against the bytes consumed, and drain reads until -1.
 */
#include "support/block_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/exception.h"
#include "support/memory_reader.h"
#include "tests/common/thrown_by.h"

namespace OSTKIT {
namespace {

using Bytes = std::vector<unsigned char>;

using corvane::testing::thrownBy;

// Big-endian: the shifts 24, 16, 8 and 0 put the high byte first, so 3 becomes 00 00 00 03.
void appendInt(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// One STX block; length defaults to the payload's own.
void appendBlock(Bytes& out, int32_t tag, unsigned char last, const Bytes& payload, int64_t length = -1) {
    // A length of -1 takes the payload's size; any other value is written as given, which lets a
    // header claim more bytes than actually follow.
    out.push_back(0x02);
    appendInt(out, length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length));
    out.push_back(last);
    appendInt(out, static_cast<uint32_t>(tag));
    out.insert(out.end(), payload.begin(), payload.end());
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Counts closes of the framed source.
class CountingReader : public MemoryReader {
  public:
    using MemoryReader::MemoryReader;
    // Counts first and then closes the memory source, so a test sees how often the block reader
    // closed its inner reader.
    void close() override {
        ++closes;
        MemoryReader::close();
    }
    int closes = 0;
};

// Notes each header with the number of payload bytes read before it arrived.
class RecordingBlockReader : public BlockReader {
  public:
    using BlockReader::BlockReader;
    // Records consumed at the moment a header arrives; since next counts only bytes it returns,
    // consumedBefore shows how many payload bytes came before that header was read.
    void onBlockHeader(int32_t tag, bool last) override { headers.push_back({tag, last, consumed}); }
    int next() {
        int b = readByte();
        if (b >= 0)
            ++consumed;
        return b;
    }
    struct Header {
        int32_t tag;
        bool last;
        int consumedBefore;
    };
    std::vector<Header> headers;
    int consumed = 0;
};

// Everything the reader hands out, read by read() calls of the given size.
std::pair<Bytes, std::vector<int>> drain(Reader& reader, int chunk) {
    // Every return is kept, the final -1 included, so a test sees how the bytes were split; the
    // chunk-sized buffer bounds each read.
    Bytes out;
    std::vector<int> counts;
    std::vector<unsigned char> buf(static_cast<size_t>(chunk));
    for (;;) {
        int n = reader.read(buf.data(), chunk);
        counts.push_back(n);
        if (n < 0)
            break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return {out, counts};
}

TEST(BlockReader, ReadsOneLastBlock) {
    // STX, length 3, last flag 1, tag 7, then ABC.
    const Bytes stream = {0x02, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x07, 0x41, 0x42, 0x43};
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[16];
    BlockReader reader(&inner, buffer, sizeof buffer);
    // 0 before any read, because building the reader reads no header.
    EXPECT_EQ(0, reader.tag());
    unsigned char out[8];
    // Returns the 3 bytes the block holds, though 8 were asked for.
    ASSERT_EQ(3, reader.read(out, sizeof out));
    EXPECT_EQ(Bytes({0x41, 0x42, 0x43}), Bytes(out, out + 3));
    EXPECT_EQ(7, reader.tag());
    EXPECT_TRUE(reader.isLast());
    EXPECT_EQ(-1, reader.read(out, sizeof out));
    // At the end, even a read of 0 bytes gives -1.
    EXPECT_EQ(-1, reader.read(out, 0));
    EXPECT_EQ(-1, reader.readByte());
}

TEST(BlockReader, ServesALargeBlockBufferByBuffer) {
    Bytes payload(20000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 7 + i / 256);
    Bytes stream;
    appendBlock(stream, 1, 1, payload);
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    Bytes buffer(8192);
    // The 8192-byte buffer caps each read below the 10000 asked for: 8192 plus 8192 plus 3616
    // makes up the 20000-byte payload.
    BlockReader reader(&inner, buffer.data(), 8192);
    auto [out, counts] = drain(reader, 10000);
    EXPECT_EQ(std::vector<int>({8192, 8192, 3616, -1}), counts);
    EXPECT_EQ(payload, out);
}

TEST(BlockReader, ReportsEachHeaderBeforeItsPayload) {
    Bytes stream;
    appendBlock(stream, 1, 0, text("ab"));
    appendBlock(stream, 2, 1, text("cde"));
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[4];
    // A 4-byte buffer still holds all of ab, yet the tag changes only when c is read, because the
    // second header is read only once the first block is used up.
    RecordingBlockReader reader(&inner, buffer, sizeof buffer);
    EXPECT_EQ('a', reader.next());
    EXPECT_EQ(1, reader.tag());
    EXPECT_FALSE(reader.isLast());
    EXPECT_EQ('b', reader.next());
    EXPECT_EQ(1, reader.tag());
    EXPECT_EQ('c', reader.next());
    EXPECT_EQ(2, reader.tag());
    EXPECT_TRUE(reader.isLast());
    while (reader.next() >= 0) {
    }
    ASSERT_EQ(2u, reader.headers.size());
    EXPECT_EQ(1, reader.headers[0].tag);
    EXPECT_FALSE(reader.headers[0].last);
    EXPECT_EQ(0, reader.headers[0].consumedBefore);
    EXPECT_EQ(2, reader.headers[1].tag);
    EXPECT_TRUE(reader.headers[1].last);
    // The second header came after the 2 bytes of the first block had been consumed.
    EXPECT_EQ(2, reader.headers[1].consumedBefore);
    EXPECT_EQ(5, reader.consumed);
}

class BlockReaderLastFlag : public ::testing::TestWithParam<unsigned char> {};

// Of the flag values 0, 1, 2, 0x80 and 0xFF, only 1 marks the last block; with any other value the
// second block is read too.
TEST_P(BlockReaderLastFlag, OnlyOneEndsTheStream) {
    Bytes stream;
    appendBlock(stream, 1, GetParam(), text("first"));
    appendBlock(stream, 2, 1, text("second"));
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[64];
    BlockReader reader(&inner, buffer, sizeof buffer);
    Bytes out = drain(reader, 64).first;
    EXPECT_EQ(GetParam() == 1 ? text("first") : text("firstsecond"), out);
}

INSTANTIATE_TEST_SUITE_P(Flags, BlockReaderLastFlag, ::testing::Values(0, 1, 2, 0x80, 0xFF));

// A buffer of 0 bytes could never hold payload: refused before anything is read.
TEST(BlockReader, RefusesABufferCapacityOf0) {
    Bytes stream;
    appendBlock(stream, 1, 1, text("abc"));
    CountingReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[1] = {0x55};
    // Capacity 0 is refused in the constructor with an IOException of code 0; position 0, no close
    // and the untouched sentinel 0x55 show that nothing was read, closed or written.
    Exception* e = thrownBy([&] { BlockReader reader(&inner, buffer, 0); });
    ASSERT_NE(nullptr, dynamic_cast<IOException*>(e));
    EXPECT_EQ(0, e->getCode());
    EXPECT_STREQ("Block buffer capacity is 0; it must be at least 1", e->getMessage());
    EXPECT_EQ(0u, inner.position());
    EXPECT_EQ(0, inner.closes);
    EXPECT_EQ(0x55, buffer[0]);
}

TEST(BlockReader, RefusesAMissingStx) {
    // The first byte is 0x03, not STX.
    const Bytes stream = {0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x07, 0x41};
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[8];
    BlockReader reader(&inner, buffer, sizeof buffer);
    unsigned char out[4];
    Exception* e = thrownBy([&] { reader.read(out, sizeof out); });
    ASSERT_NE(nullptr, dynamic_cast<IOException*>(e));
    EXPECT_EQ(-2312, e->getCode());
    EXPECT_STREQ("Did not get STX", e->getMessage());
    // Only the one wrong byte was taken, and the tag and last flag were left as they were.
    EXPECT_EQ(1u, inner.position());
    EXPECT_EQ(0, reader.tag());
    EXPECT_FALSE(reader.isLast());
}

TEST(BlockReader, StartReadsTheFirstHeaderOnlyAndOnlyOnce) {
    Bytes stream;
    appendBlock(stream, -5, 1, text("xyz"));
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[8];
    RecordingBlockReader reader(&inner, buffer, sizeof buffer);
    // -1 until a header has been read.
    EXPECT_EQ(-1, reader.available());
    EXPECT_TRUE(reader.start());
    EXPECT_EQ(-5, reader.tag());
    EXPECT_TRUE(reader.isLast());
    // start took exactly the 10 header bytes and no payload; available then counts the 3 payload
    // bytes still in the block.
    EXPECT_EQ(10u, inner.position());
    EXPECT_EQ(3, reader.available());
    ASSERT_EQ(1u, reader.headers.size());

    // A second start is refused with code -3213, and the header log shows no second header read.
    Exception* e = thrownBy([&] { reader.start(); });
    ASSERT_NE(nullptr, dynamic_cast<IOException*>(e));
    EXPECT_EQ(-3213, e->getCode());
    EXPECT_STREQ("First block has already been read.", e->getMessage());

    EXPECT_EQ('x', reader.next());
    EXPECT_EQ(2, reader.available());
    EXPECT_EQ(1u, reader.headers.size());
    Bytes rest = drain(reader, 8).first;
    EXPECT_EQ(text("yz"), rest);
    // 0 at the end of the last block, unlike the -1 seen between blocks.
    EXPECT_EQ(0, reader.available());
}

TEST(BlockReader, AvailableNeedsANewHeaderBetweenBlocks) {
    Bytes stream;
    appendBlock(stream, 1, 0, text("ab"));
    appendBlock(stream, 2, 1, text("c"));
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[8];
    BlockReader reader(&inner, buffer, sizeof buffer);
    unsigned char out[2];
    ASSERT_EQ(2, reader.read(out, 2));
    // Block one is used up, and the next header is not read until more bytes are needed, so
    // nothing can be counted yet.
    EXPECT_EQ(-1, reader.available());
}

TEST(BlockReader, CloseClosesInnerOnceAndEndsReading) {
    Bytes stream;
    appendBlock(stream, 1, 1, text("abc"));
    CountingReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[8];
    BlockReader reader(&inner, buffer, sizeof buffer);
    reader.close();
    // The second close does not reach the inner reader again.
    reader.close();
    EXPECT_EQ(1, inner.closes);
    unsigned char out[4];
    // After close, read, readByte and start each throw code -2012.
    for (auto use : std::vector<std::function<void()>>{[&] { reader.read(out, 4); },
                                                       [&] { reader.readByte(); }, [&] { reader.start(); }}) {
        Exception* e = thrownBy(use);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(-2012, e->getCode());
        EXPECT_STREQ("Reader has been closed", e->getMessage());
    }
}

TEST(BlockReader, PassesOverEmptyBlocksThatAreNotLast) {
    Bytes stream;
    appendBlock(stream, 1, 0, {});
    appendBlock(stream, 2, 0, {});
    appendBlock(stream, 3, 1, text("AB"));
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[8];
    RecordingBlockReader reader(&inner, buffer, sizeof buffer);
    auto [out, counts] = drain(reader, 8);
    EXPECT_EQ(text("AB"), out);
    // One read passes over both empty blocks and returns the 2 bytes of the third, and all 3
    // headers are still reported.
    EXPECT_EQ(std::vector<int>({2, -1}), counts);
    EXPECT_EQ(3u, reader.headers.size());
}

TEST(BlockReader, EmptyLastBlockEndsTheStream) {
    Bytes stream;
    appendBlock(stream, 1, 0, text("A"));
    appendBlock(stream, 2, 1, {});
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[8];
    BlockReader reader(&inner, buffer, sizeof buffer);
    EXPECT_EQ('A', reader.readByte());
    EXPECT_EQ(-1, reader.readByte());
    // The tag shows that the empty last block's header was read before -1 was returned.
    EXPECT_EQ(2, reader.tag());
}

TEST(BlockReader, ReadFullyRunsAcrossBlocks) {
    Bytes stream;
    appendBlock(stream, 1, 0, text("hello "));
    appendBlock(stream, 2, 1, text("world"));
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    unsigned char buffer[4];
    BlockReader reader(&inner, buffer, sizeof buffer);
    unsigned char out[11];
    // 11 bytes through a 4-byte buffer, across two blocks.
    reader.readFully(out, sizeof out);
    EXPECT_EQ(text("hello world"), Bytes(out, out + 11));
}

// Streams that end too soon, among them headers that promise more payload than
// the inner reader holds. Each read ends with EOFException, and nothing is
// written past the owner's buffer.
struct CutCase {
    const char* name;
    Bytes stream;
};

// Gtest prints a case by its name through PrintTo.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// Tag 9, last flag 1, and a header length that may differ from the payload that follows.
Bytes blockClaiming(uint32_t length, const Bytes& payload) {
    Bytes out;
    appendBlock(out, 9, 1, payload, length);
    return out;
}

Bytes cutAfter(Bytes stream, size_t size) {
    // Keeps only the first size bytes: 7 ends inside the header's tag, and 1 leaves just the STX.
    stream.resize(size);
    return stream;
}

// A block not marked last, with no block after it.
Bytes notLastThenNothing() {
    Bytes out;
    appendBlock(out, 1, 0, text("ab"));
    return out;
}

class BlockReaderCutStream : public ::testing::TestWithParam<CutCase> {};

TEST_P(BlockReaderCutStream, EndsWithEofException) {
    const Bytes& stream = GetParam().stream;
    MemoryReader inner(stream.data(), static_cast<uint32_t>(stream.size()));
    const uint32_t capacity = 8;
    // 8 bytes of 0xCC behind an 8-byte capacity; any changed byte past index 7 would be a write
    // beyond the capacity given.
    Bytes buffer(capacity + 8, 0xCC);  // guard bytes behind the capacity
    BlockReader reader(&inner, buffer.data(), capacity);
    Bytes out(64);
    // 64 bytes are more than any case holds, so readFully must end in EOFException.
    Exception* e = thrownBy([&] { reader.readFully(out.data(), static_cast<uint32_t>(out.size())); });
    ASSERT_NE(nullptr, dynamic_cast<EOFException*>(e));
    EXPECT_STREQ("EOF", e->getMessage());
    // Reading again does not serve stale bytes from the failed fill.
    Exception* again = thrownBy([&] {
        // The loop ends only on a throw or on -1; a -1 leaves again null, so the reader must keep
        // throwing EOF rather than report an ordinary end.
        while (reader.read(out.data(), 1) >= 0) {
        }
    });
    EXPECT_NE(nullptr, dynamic_cast<EOFException*>(again));
    for (uint32_t i = capacity; i < buffer.size(); ++i)
        EXPECT_EQ(0xCC, buffer[i]) << "byte " << i;
    // Every byte of the stream was taken from the inner reader.
    EXPECT_EQ(stream.size(), inner.position());
}

// Each case name becomes its test name; 0x80000000 is just past the int32 range, and the Empty
// case has no bytes at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReaderCutStream,
    ::testing::Values(CutCase{"LengthBeyondTheData", blockClaiming(5, text("abc"))},
                      CutCase{"LengthBeyondTheBuffer", blockClaiming(20, text("0123456789ab"))},
                      CutCase{"HugeLength", blockClaiming(0xFFFFFFFFu, text("abc"))},
                      CutCase{"LengthAboveIntRange", blockClaiming(0x80000000u, text("abcdefghij"))},
                      CutCase{"CutInsideTheHeader", cutAfter(blockClaiming(3, text("abc")), 7)},
                      CutCase{"CutAfterTheStx", cutAfter(blockClaiming(3, text("abc")), 1)},
                      CutCase{"NoBlockAfterANonLastOne", notLastThenNothing()}, CutCase{"Empty", {}}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace OSTKIT
