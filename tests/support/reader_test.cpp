/*
 * Checks the byte-reader base class and the in-memory reader. A Reader built around another reader
 * forwards reads to it. With no source it acts as an empty stream, and a subclass that supplies
 * only readByte gets read as a loop over it. The base decodes big-endian integers and booleans,
 * takes its closed state from the source, and refuses rewind. The memory reader adds position,
 * skip and rewind over a fixed array. Exceptions come back from thrownBy as pointers and are
 * matched by dynamic_cast.
 */
#include "support/reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/exception.h"
#include "support/memory_reader.h"
#include "tests/common/thrown_by.h"

namespace OSTKIT {
namespace {

using corvane::testing::thrownBy;

// A source that produces bytes one at a time and counts calls, so that the
// base class's byte loop and forwarding can be observed.
class ByteSource : public Reader {
  public:
    explicit ByteSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    // -1 marks the end, as the base byte loop expects.
    int readByte() override { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }
    int read(unsigned char* buf, int n) override {
        ++reads;
        // Counts each call, then uses the base loop over readByte.
        return Reader::read(buf, n);
    }
    int reads = 0;

  private:
    std::vector<unsigned char> bytes_;
    size_t pos_ = 0;
};

TEST(Reader, WithoutSourceIsEmpty) {
    Reader reader;
    unsigned char buf[4];
    EXPECT_EQ(-1, reader.readByte());
    EXPECT_EQ(-1, reader.read(buf, 1));
    // Asking for nothing returns 0, while asking for anything returns -1. Likewise readFully of 0
    // succeeds and readFully of 1 throws EOFException.
    EXPECT_EQ(0, reader.read(buf, 0));
    EXPECT_EQ(0, reader.available());
    Exception* e = thrownBy([&] { reader.readFully(buf, 1); });
    ASSERT_NE(nullptr, dynamic_cast<EOFException*>(e));
    reader.readFully(buf, 0);
}

TEST(Reader, ReadOfNothingDoesNotCallTheSource) {
    ByteSource source({1, 2});
    Reader reader(&source);
    unsigned char buf[2];
    EXPECT_EQ(0, reader.read(buf, 0));
    // A count of zero or below returns 0 before the source is called.
    EXPECT_EQ(0, reader.read(buf, -3));
    EXPECT_EQ(0, source.reads);
    // The source is called once and gives a short count of 2 for 5 asked.
    EXPECT_EQ(2, reader.read(buf, 5));
    EXPECT_EQ(1, source.reads);
}

TEST(Reader, ByteLoopStopsAtTheEnd) {
    ByteSource source({7, 8, 9});
    unsigned char buf[5] = {};
    // The loop returns the 3 bytes there were. Only the next call, with nothing left, returns -1.
    EXPECT_EQ(3, source.read(buf, 5));
    EXPECT_EQ(9, buf[2]);
    EXPECT_EQ(-1, source.read(buf, 5));
}

TEST(Reader, SkipOverASourceStopsAtTheEndQuietly) {
    ByteSource source({1, 2});
    Reader reader(&source);
    // Skipping past the end stops there without throwing, and a negative count throws.
    reader.skip(5);
    EXPECT_EQ(-1, reader.readByte());
    Exception* e = thrownBy([&] { reader.skip(-1); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Negative skip not supported", e->getMessage());
}

TEST(Reader, BigEndianIntegers) {
    // The 20 bytes read as: int 00 00 01 02 = 258, long 00…01 00 = 256, int FF FF FF FF = -1, then
    // FF FE twice as -2.
    const unsigned char bytes[] = {0x00, 0x00, 0x01, 0x02, 0,    0,    0,    0,    0,    0,
                                   0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE};
    MemoryReader reader(bytes, sizeof bytes);
    EXPECT_EQ(258, reader.readInt());
    EXPECT_EQ(256, reader.readLong());
    EXPECT_EQ(-1, reader.readInt());
    EXPECT_EQ(-2, reader.readShort());
    // The qualified call runs the base decoder, so it must agree with MemoryReader's own.
    EXPECT_EQ(-2, reader.Reader::readShort());
}

TEST(Reader, UnsignedByteAndBoolean) {
    const unsigned char bytes[] = {0xFF, 0x01, 0x00, 0x02};
    MemoryReader reader(bytes, sizeof bytes);
    EXPECT_EQ(255, reader.readUnsignedByte());
    EXPECT_TRUE(reader.readBoolean());
    EXPECT_FALSE(reader.readBoolean());
    // Only a byte of 1 reads as true. 0x02 reads as false.
    EXPECT_FALSE(reader.readBoolean());
    // With the bytes used up, readUnsignedByte throws EOFException instead of returning -1.
    EXPECT_NE(nullptr, dynamic_cast<EOFException*>(thrownBy([&] { reader.readUnsignedByte(); })));
}

TEST(Reader, ClosedStateComesFromTheSource) {
    const unsigned char bytes[] = {1};
    MemoryReader source(bytes, 1);
    Reader filter(&source);
    // Closing the wrapping reader does not close its source, so it still counts as open.
    filter.close();
    EXPECT_FALSE(filter.isClosed());
    filter.ensureOpen();
    source.close();
    EXPECT_TRUE(filter.isClosed());
    Exception* e = thrownBy([&] { filter.ensureOpen(); });
    ASSERT_NE(nullptr, e);
    // A closed source makes ensureOpen throw code -2012.
    EXPECT_EQ(-2012, e->getCode());
    EXPECT_STREQ("Reader has been closed", e->getMessage());
    // Closing does not stop reading.
    EXPECT_EQ(1, source.readByte());
}

TEST(Reader, RewindIsRefusedUnlessOverridden) {
    const unsigned char bytes[] = {1};
    MemoryReader source(bytes, 1);
    Reader filter(&source);
    Exception* e = thrownBy([&] { filter.rewind(); });
    ASSERT_NE(nullptr, e);
    // The base refuses with code 0.
    EXPECT_EQ(0, e->getCode());
    EXPECT_STREQ("rewind not supported", e->getMessage());
}

TEST(MemoryReader, ShortReadsAndEnd) {
    const unsigned char bytes[] = {1, 2, 3};
    unsigned char buf[5] = {};
    MemoryReader reader(bytes, 3);
    EXPECT_EQ(0, reader.read(buf, 0));
    reader.readFully(buf, 0);
    EXPECT_EQ(3, reader.read(buf, 5));
    EXPECT_EQ(-1, reader.read(buf, 5));
    // Past the end, even a read of 0 returns -1, unlike the 0 it gave before the end.
    EXPECT_EQ(-1, reader.read(buf, 0));
    // readFully of 0 at the end throws EOFException as well.
    EXPECT_NE(nullptr, dynamic_cast<EOFException*>(thrownBy([&] { reader.readFully(buf, 0); })));
}

TEST(MemoryReader, FailedReadFullyConsumesWhatWasThere) {
    const unsigned char bytes[] = {1, 2, 3};
    unsigned char buf[5] = {};
    MemoryReader reader(bytes, 3);
    EXPECT_NE(nullptr, dynamic_cast<EOFException*>(thrownBy([&] { reader.readFully(buf, 5); })));
    // The failed read still consumed and copied all 3 bytes that were there.
    EXPECT_EQ(3u, reader.position());
    EXPECT_EQ(3, buf[2]);
}

TEST(MemoryReader, SkipsAndRewind) {
    const unsigned char bytes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    MemoryReader reader(bytes, sizeof bytes);
    unsigned char buf[4];
    reader.readFully(buf, 4);
    EXPECT_EQ(6, reader.available());
    reader.skip(4);
    EXPECT_EQ(2, reader.available());
    // With 2 bytes left, skipFully of 3 throws without moving. The position stays 8, unlike a
    // failed readFully.
    EXPECT_NE(nullptr, dynamic_cast<EOFException*>(thrownBy([&] { reader.skipFully(3); })));
    EXPECT_EQ(8u, reader.position());
    reader.skip(0);
    EXPECT_EQ(8u, reader.position());
    Exception* e = thrownBy([&] { reader.skip(-1); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Negative skip not supported", e->getMessage());
    // Skip stops at the end: 3 asked from position 8 leaves it at 10.
    reader.skip(3);
    EXPECT_EQ(10u, reader.position());
    EXPECT_EQ(0, reader.available());
    // Rewind goes back to the first byte, 10.
    reader.rewind();
    EXPECT_EQ(10, reader.readByte());
}

}  // namespace
}  // namespace OSTKIT
