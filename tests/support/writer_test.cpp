/*
 * Checks Writer alone and as a forwarder to another Writer. With no delegate, writeByte and seek
 * throw, while a zero-length write, flush and finish pass. With a delegate, writes and state
 * queries go to the delegate. Typed values reach the delegate big-endian in at most one write
 * call. The base write falls back to writeByte byte by byte.
 */
#include "support/writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/exception.h"
#include "tests/common/thrown_by.h"

namespace OSTKIT {
namespace {

using corvane::testing::thrownBy;

// Collects bytes and records the size of every write call.
class Sink : public Writer {
  public:
    void writeByte(int b) override { bytes.push_back(static_cast<unsigned char>(b)); }
    // Records n for each call, so a test can tell one bulk write from a run of writeByte calls,
    // which leave calls empty.
    void write(const unsigned char* buf, uint32_t n) override {
        calls.push_back(n);
        bytes.insert(bytes.end(), buf, buf + n);
    }
    std::vector<unsigned char> bytes;
    std::vector<uint32_t> calls;
};

TEST(Writer, WithoutDelegateWritesNothingItself) {
    Writer writer;
    Exception* e = thrownBy([&] { writer.writeByte(1); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-1001, e->getCode());
    EXPECT_STREQ("Not implemented", e->getMessage());
    // A zero-length write with a null buffer reaches no byte, so it passes even though writeByte
    // would throw.
    writer.write(nullptr, 0);
    writer.flush();
    e = thrownBy([&] { writer.seek(0); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Seek not supported.", e->getMessage());
    writer.finish();
    EXPECT_TRUE(writer.isFinished());
    EXPECT_FALSE(writer.isClosed());
}

TEST(Writer, IntegersAreBigEndianInOneWrite) {
    struct Case {
        const char* name;
        void (*write)(Writer&);
        std::vector<unsigned char> expected;
    };
    // Worked values: 258 is 0x0102 in the last two of four bytes; 65794 is 0x10102, of which
    // writeShort keeps the low 16 bits, giving 1, 2; writeString appends a 0 terminator;
    // writeBoolean turns any non-zero value into 1.
    const Case cases[] = {
        {"int 258", [](Writer& w) { w.writeInt(258); }, {0, 0, 1, 2}},
        {"long 1", [](Writer& w) { w.writeLong(1); }, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"short -1", [](Writer& w) { w.writeShort(-1); }, {0xFF, 0xFF}},
        {"short 65794", [](Writer& w) { w.writeShort(65794); }, {1, 2}},
        {"string ab", [](Writer& w) { w.writeString("ab"); }, {0x61, 0x62, 0}},
        {"boolean true", [](Writer& w) { w.writeBoolean(2); }, {1}},
        {"boolean false", [](Writer& w) { w.writeBoolean(0); }, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        Writer forwarding(&sink);
        c.write(forwarding);
        EXPECT_EQ(c.expected, sink.bytes);
        // At most one call: the encoded value reaches the delegate as a single buffer.
        EXPECT_LE(sink.calls.size(), 1u);
    }
}

TEST(Writer, ForwardingWriterKeepsNoStateOfItsOwn) {
    Sink sink;
    Writer forwarding(&sink);
    // finish on the forwarder marks the sink, and isFinished on the forwarder reads the sink's
    // state back.
    forwarding.finish();
    EXPECT_TRUE(sink.isFinished());
    EXPECT_TRUE(forwarding.isFinished());
    // Finished but not closed: ensureOpen passes while ensureWritable throws -1024.
    forwarding.ensureOpen();
    Exception* e = thrownBy([&] { forwarding.ensureWritable(); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-1024, e->getCode());
    sink.close();
    e = thrownBy([&] { forwarding.ensureWritable(); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-1023, e->getCode());
    EXPECT_STREQ("Writer has been closed", e->getMessage());
}

TEST(Writer, EnsureWritableChecksClosedBeforeFinished) {
    struct Case {
        bool finish, close;
        int code;
    };
    // Closed wins over finished: with both set the code is -1023, not -1024; 0 stands for no
    // exception.
    const Case cases[] = {{false, false, 0}, {true, false, -1024}, {false, true, -1023}, {true, true, -1023}};
    for (const auto& c : cases) {
        Sink sink;
        if (c.finish)
            sink.finish();
        if (c.close)
            sink.close();
        Exception* e = thrownBy([&] { sink.ensureWritable(); });
        EXPECT_EQ(c.code, e == nullptr ? 0 : e->getCode());
        // Writing after finish or close is still allowed where nothing checks.
        sink.writeInt(1);
        EXPECT_EQ(4u, sink.bytes.size());
    }
}

TEST(Writer, ByteFallbackStopsAtTheFailingByte) {
    class FailsOnThird : public Writer {
      public:
        void writeByte(int b) override {
            // The third call throws before storing, so bytes 1 and 2 are kept and byte 4 is never
            // tried.
            if (++count == 3)
                throw new IOException(-7, "third");
            bytes.push_back(static_cast<unsigned char>(b));
        }
        int count = 0;
        std::vector<unsigned char> bytes;
    } writer;
    const unsigned char data[] = {1, 2, 3, 4};
    Exception* e = thrownBy([&] { writer.write(data, 4); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-7, e->getCode());
    EXPECT_EQ((std::vector<unsigned char>{1, 2}), writer.bytes);
}

}  // namespace
}  // namespace OSTKIT
