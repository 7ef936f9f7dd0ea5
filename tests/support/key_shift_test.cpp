/*
 * Tests a pair of filters that add a repeating key to every byte on write (KeyShiftWriter) and
 * subtract it on read (KeyShiftReader). The key position runs over the whole stream, so output
 * must match a byte-by-byte reference however input is split, across the writer's 8192-byte
 * downstream chunks, failed writes, upstream ends and skips. RecordingWriter logs each downstream
 * call and can fail once, and PausingReader reports one end of data and then goes on, so the tests
 * can watch the position. The writer's options to copy, negate or prefix the key are checked, as
 * are the refusal of an empty key and unsupported seek and rewind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "support/byte_buffer.h"
#include "support/byte_span.h"
#include "support/exception.h"
#include "support/key_shift_reader.h"
#include "support/key_shift_writer.h"
#include "support/memory_reader.h"
#include "tests/common/thrown_by.h"

namespace OSTKIT {
namespace {

using Bytes = std::vector<unsigned char>;

using corvane::testing::thrownBy;

// Bytes i * 37 + seed cut to a byte, so different seeds give different data without a random
// source.
Bytes pattern(size_t n, unsigned seed = 0) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + seed);
    return bytes;
}

// Downstream writer that keeps what it receives and the size of every write call.
class RecordingWriter : public Writer {
  public:
    void writeByte(int b) override {
        // Counted apart from block writes so a test can check the writer never falls back to
        // single bytes.
        ++byteCalls;
        bytes.push_back(static_cast<unsigned char>(b));
    }
    void write(const unsigned char* buf, uint32_t n) override {
        // When armed, the next block write throws an IOException with code -9 before recording
        // anything, and the flag clears so later writes go through.
        if (failNextWrite) {
            failNextWrite = false;
            throw new IOException(-9, "downstream refused");
        }
        writeCalls.push_back(n);
        bytes.insert(bytes.end(), buf, buf + n);
    }
    Bytes bytes;
    std::vector<uint32_t> writeCalls;
    int byteCalls = 0;
    bool failNextWrite = false;
};

// Each byte shifted by key[k mod key length], as the filters must produce.
Bytes shifted(const Bytes& in, const Bytes& key, int sign = 1) {
    // The reference: out[k] = in[k] + sign * key[k mod length], wrapped to a byte.
    Bytes out(in.size());
    for (size_t k = 0; k < in.size(); ++k)
        out[k] = static_cast<unsigned char>(in[k] + sign * key[k % key.size()]);
    return out;
}

// Sends input to writer in pieces; a piece of -1 is one writeByte.
void writeInPieces(Writer& writer, const Bytes& input, const std::vector<int>& pieces) {
    size_t at = 0;
    for (int piece : pieces) {
        if (piece < 0) {
            writer.writeByte(input[at++]);
        } else {
            writer.write(input.data() + at, static_cast<uint32_t>(piece));
            at += static_cast<size_t>(piece);
        }
    }
    // Catches a pieces list whose sizes do not add up to the input length.
    ASSERT_EQ(input.size(), at);
}

TEST(KeyShiftWriter, OutputDoesNotDependOnHowInputIsSplit) {
    struct Case {
        const char* name;
        Bytes key;
        Bytes input;
        std::vector<int> pieces;
        Bytes expected;
    };
    // With key 1,2,3 and four zero bytes the fourth output is key[3 mod 3] = 1 whatever the split;
    // 0xF5 + 0x10 = 0x105 wraps to 0x05.
    const Case cases[] = {
        {"one write", {1, 2, 3}, {0, 0, 0, 0}, {4}, {1, 2, 3, 1}},
        {"two writes", {1, 2, 3}, {0, 0, 0, 0}, {2, 2}, {1, 2, 3, 1}},
        {"byte then write", {1, 2, 3}, {0, 0, 0, 0}, {-1, 3}, {1, 2, 3, 1}},
        {"empty write between", {1, 2, 3}, {0, 0, 0, 0}, {1, 0, 3}, {1, 2, 3, 1}},
        {"sum wraps", {0x10}, {0xF5}, {1}, {0x05}},
        {"byte wraps", {0x10}, {0xF5}, {-1}, {0x05}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWriter down;
        KeyShiftWriter writer(&down, c.key.data(), static_cast<uint32_t>(c.key.size()), false, false,
                              nullptr);
        writeInPieces(writer, c.input, c.pieces);
        EXPECT_EQ(c.expected, down.bytes);
    }
}

TEST(KeyShiftWriter, LargeWritesReachDownstreamInChunks) {
    struct Case {
        uint32_t size;
        std::vector<uint32_t> calls;
    };
    // 20000 bytes leave 20000 - 2 * 8192 = 3616 for the last chunk; a zero-byte write makes no
    // downstream call.
    const Case cases[] = {
        {0, {}}, {1, {1}}, {8192, {8192}}, {8193, {8192, 1}}, {20000, {8192, 8192, 3616}},
    };
    // Three key bytes do not divide 8,192, so a chunk boundary falls mid-key.
    const Bytes key = {7, 100, 200};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        RecordingWriter down;
        KeyShiftWriter writer(&down, key.data(), 3, false, false, nullptr);
        Bytes input = pattern(c.size);
        const Bytes original = input;
        writer.write(input.data(), c.size);
        EXPECT_EQ(c.calls, down.writeCalls);
        EXPECT_EQ(0, down.byteCalls);
        // The shift must leave the caller's input as it was.
        EXPECT_EQ(original, input) << "the caller's bytes changed";
        // The position continues past the write, a write of nothing included.
        writer.writeByte(0);
        input.push_back(0);
        EXPECT_EQ(shifted(input, key), down.bytes);
    }
}

TEST(KeyShiftWriter, KeysShorterAndLongerThanAChunkMatchTheByteByByteShift) {
    // Writes that start and end mid-key, chunks that end mid-key, keys longer than a chunk.
    const std::vector<int> pieces = {100, 8000, 9000, 1, -1, 20000, 3};
    // 37105 bytes in all, with the -1 piece counted as one byte.
    const size_t total = 100 + 8000 + 9000 + 1 + 1 + 20000 + 3;
    // Lengths 8191 and 9000 sit just under and just over the 8192-byte chunk.
    for (size_t keyLength : {size_t{1}, size_t{48}, size_t{257}, size_t{8191}, size_t{9000}}) {
        SCOPED_TRACE(keyLength);
        // Keys without a short period, so that a key byte out of place shows.
        std::mt19937 random(static_cast<unsigned>(keyLength));
        Bytes key(keyLength);
        for (unsigned char& b : key)
            b = static_cast<unsigned char>(random());
        const Bytes input = pattern(total, 5);
        RecordingWriter down;
        KeyShiftWriter writer(&down, key.data(), static_cast<uint32_t>(keyLength), false, false, nullptr);
        writeInPieces(writer, input, pieces);
        EXPECT_EQ(shifted(input, key), down.bytes);
    }
}

TEST(KeyShiftWriter, FailedDownstreamWriteStillAdvancesThePosition) {
    const Bytes key = {1, 2, 3, 4, 5, 6, 7};
    RecordingWriter down;
    KeyShiftWriter writer(&down, key.data(), 7, false, false, nullptr);
    const Bytes five(5, 0);
    down.failNextWrite = true;
    // The failed five-byte write still moves the position by five, so the next byte takes key[5] =
    // 6, and 0 + 6 gives 6.
    Exception* e = thrownBy([&] { writer.write(five.data(), 5); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-9, e->getCode());
    writer.write(five.data(), 1);
    EXPECT_EQ((Bytes{6}), down.bytes);
}

TEST(KeyShiftWriter, KeyPreparation) {
    struct Case {
        const char* name;
        Bytes key;
        Bytes prefix;
        bool hasPrefix;
        bool negate;
        Bytes input;
        Bytes expected;
    };
    // Negation covers the prefix too: prefix 0xFF and key 1,2 become 0x01, 0xFF, 0xFE, so 0x10
    // gives 0x11, 0x0F, 0x0E; 0x00 and 0x80 are their own negations; a prefix and key repeat
    // together as one longer key.
    const Case cases[] = {
        {"negated with prefix", {0x01, 0x02}, {0xFF}, true, true, {0x10, 0x10, 0x10}, {0x11, 0x0F, 0x0E}},
        {"negated zero stays zero", {0x00, 0x80}, {}, false, true, {0x10, 0x10, 0x10}, {0x10, 0x90, 0x10}},
        {"prefix repeats with the key",
         {3, 4, 5},
         {1, 2},
         true,
         false,
         {0, 0, 0, 0, 0, 0, 0},
         {1, 2, 3, 4, 5, 1, 2}},
        {"empty prefix acts as none", {3, 4}, {}, true, false, {0, 0, 0}, {3, 4, 3}},
        {"prefix without key", {}, {9}, true, false, {0, 1}, {9, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWriter down;
        const ByteSpan prefix{c.prefix.data(), static_cast<uint32_t>(c.prefix.size())};
        KeyShiftWriter writer(&down, c.key.data(), static_cast<uint32_t>(c.key.size()), false, c.negate,
                              c.hasPrefix ? &prefix : nullptr);
        writer.write(c.input.data(), static_cast<uint32_t>(c.input.size()));
        EXPECT_EQ(c.expected, down.bytes);
    }
}

TEST(KeyShiftWriter, CopiesTheKeyWhenAskedOrWhenPreparingIt) {
    struct Case {
        const char* name;
        bool copyKey;
        bool negate;
        bool withPrefix;
        bool followsCaller;  // a borrowed key sees later changes to the caller's array
    };
    const Case cases[] = {
        {"borrowed", false, false, false, true},
        {"copied", true, false, false, false},
        {"negated", false, true, false, false},
        {"prefixed", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes key = {1, 2};
        // A span of no bytes counts as a prefix here even though it adds nothing to the key.
        const ByteSpan noPrefixBytes{nullptr, 0};
        RecordingWriter down;
        KeyShiftWriter writer(&down, key.data(), 2, c.copyKey, c.negate,
                              c.withPrefix ? &noPrefixBytes : nullptr);
        // Changing the caller's array after construction shows whether the writer kept a pointer
        // to it; negating or prefixing builds a new key, so those cases do not follow the caller
        // even without copyKey.
        key = {50, 60};
        writer.write(Bytes{0, 0}.data(), 2);
        // Key 1,2 negated is 0xFF, 0xFE.
        const Bytes original = c.negate ? Bytes{0xFF, 0xFE} : Bytes{1, 2};
        EXPECT_EQ(c.followsCaller ? Bytes({50, 60}) : original, down.bytes);
    }
}

TEST(KeyShiftWriter, NegatingWriterUndoesTheWriter) {
    const Bytes key = pattern(48, 3);
    const Bytes extra = {0xAA, 0x01, 0x00};
    const ByteSpan prefix{extra.data(), 3};
    const Bytes plain = pattern(10000, 11);

    ByteBuffer shiftedBytes;
    KeyShiftWriter shift(&shiftedBytes, key.data(), 48, false, false, &prefix);
    shift.write(plain.data(), 10000);

    ByteBuffer restored;
    // The negating writer with the same key and prefix subtracts what the first one added;
    // splitting its input at 4000 checks that its position carries over.
    KeyShiftWriter unshift(&restored, key.data(), 48, false, true, &prefix);
    unshift.write(shiftedBytes.data(), 4000);
    unshift.write(shiftedBytes.data() + 4000, 6000);
    EXPECT_EQ(plain, Bytes(restored.data(), restored.data() + restored.length()));
}

TEST(KeyShiftWriter, EndsTheDownstreamWriterAndKeepsWriting) {
    const Bytes key = {1};
    ByteBuffer down;
    KeyShiftWriter writer(&down, key.data(), 1, false, false, nullptr);
    // finish and close pass through to the downstream writer; a byte written afterwards still
    // arrives, shifted by key 1 from 1 to 2, and seek throws.
    writer.finish();
    EXPECT_TRUE(down.isFinished());
    EXPECT_TRUE(writer.isFinished());
    writer.close();
    EXPECT_TRUE(down.isClosed());
    writer.writeByte(1);
    EXPECT_EQ(1u, down.length());
    EXPECT_EQ(2, down.data()[0]);
    Exception* e = thrownBy([&] { writer.seek(0); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Seek not supported.", e->getMessage());
}

TEST(KeyShift, EmptyKeyIsRefused) {
    RecordingWriter down;
    MemoryReader source(nullptr, 0);
    // Every construction with no key bytes throws InvalidKeySizeException with code -3, a present
    // but empty prefix included.
    const std::function<void()> builds[] = {
        [&] { KeyShiftWriter writer(&down, nullptr, 0, false, false, nullptr); },
        [&] { KeyShiftWriter writer(&down, nullptr, 0, true, true, nullptr); },
        [&] {
            const ByteSpan empty{nullptr, 0};
            KeyShiftWriter writer(&down, nullptr, 0, false, false, &empty);
        },
        [&] { KeyShiftReader reader(&source, nullptr, 0, false); },
        [&] { KeyShiftReader reader(&source, nullptr, 0, true); },
    };
    for (const auto& build : builds) {
        Exception* e = thrownBy(build);
        ASSERT_NE(nullptr, dynamic_cast<InvalidKeySizeException*>(e));
        EXPECT_EQ(-3, e->getCode());
    }
}

TEST(KeyShiftReader, ReadsBackWhatTheWriterShiftedHoweverSplit) {
    // A piece of -1 is one readByte, -2 a readFully of 100 bytes, -3 a skip-free
    // read of 0 bytes; others are read calls of that size.
    const std::vector<std::vector<int>> splits = {
        {20000},
        {1, 8191, 8193, 3615},
        {-1, -1, 7, -2, 0, 4096, -1, 30000},
        {-2, -2, 13, 13, 13, 20000},
    };
    const Bytes key = pattern(48, 5);
    const Bytes plain = pattern(20000, 1);
    ByteBuffer shiftedBytes;
    // The shifted data is made in two writes, so the reader must follow one key position across
    // both.
    KeyShiftWriter writer(&shiftedBytes, key.data(), 48, false, false, nullptr);
    writer.write(plain.data(), 9000);
    writer.write(plain.data() + 9000, 11000);

    for (bool copyKey : {false, true}) {
        for (const auto& split : splits) {
            SCOPED_TRACE(testing::Message() << "split of " << split.size() << ", copyKey " << copyKey);
            MemoryReader source(shiftedBytes.data(), shiftedBytes.length());
            KeyShiftReader reader(&source, key.data(), 48, copyKey);
            Bytes got;
            for (int piece : split) {
                if (piece == -1) {
                    got.push_back(static_cast<unsigned char>(reader.readByte()));
                } else if (piece == -2) {
                    Bytes part(100);
                    reader.readFully(part.data(), 100);
                    got.insert(got.end(), part.begin(), part.end());
                } else {
                    Bytes part(static_cast<size_t>(piece));
                    // read may return fewer bytes than asked, or -1 at the end, so only a positive
                    // count is kept; the 30000-byte read asks past the end and gets what is left.
                    int n = reader.read(part.data(), piece);
                    if (n > 0)
                        got.insert(got.end(), part.begin(), part.begin() + n);
                }
            }
            EXPECT_EQ(plain, got);
            // After all 20000 bytes, readByte and read both report -1.
            EXPECT_EQ(-1, reader.readByte());
            Bytes tail(4);
            EXPECT_EQ(-1, reader.read(tail.data(), 4));
        }
    }
}

// Upstream reader that reports the end of its data once at a given point and
// then goes on, so that the key position across an end can be observed.
class PausingReader : public Reader {
  public:
    // pauseAt is the number of bytes after which one end of data is reported.
    PausingReader(Bytes bytes, size_t pauseAt) : bytes_(std::move(bytes)), pauseAt_(pauseAt) {}
    int readByte() override {
        unsigned char b;
        return read(&b, 1) == 1 ? b : -1;
    }
    int read(unsigned char* buf, int n) override {
        if (n < 1)
            return 0;
        // Before the pause the data ends at pauseAt; reaching it returns -1 once and lifts the
        // limit to the full data.
        const size_t end = paused_ ? bytes_.size() : pauseAt_;
        if (pos_ == end) {
            paused_ = true;
            return -1;
        }
        const size_t count = std::min(end - pos_, static_cast<size_t>(n));
        std::copy(bytes_.begin() + pos_, bytes_.begin() + pos_ + count, buf);
        pos_ += count;
        return static_cast<int>(count);
    }

  private:
    Bytes bytes_;
    size_t pauseAt_;
    size_t pos_ = 0;
    bool paused_ = false;
};

TEST(KeyShiftReader, EndOfDataLeavesTheKeyPosition) {
    const Bytes key = {10, 20, 30};
    {
        PausingReader source({11, 22, 33}, 1);
        KeyShiftReader reader(&source, key.data(), 3, false);
        // 11 - 10 = 1; the end reported next must not use up a key byte, so 22 - 20 = 2 and 33 -
        // 30 = 3 follow.
        EXPECT_EQ(1, reader.readByte());
        EXPECT_EQ(-1, reader.readByte());
        EXPECT_EQ(2, reader.readByte());
        EXPECT_EQ(3, reader.readByte());
    }
    {
        PausingReader source({11, 22, 33}, 1);
        KeyShiftReader reader(&source, key.data(), 3, false);
        unsigned char buf[3] = {};
        // The read of three stops at the pause with one byte, then resumes at the same key
        // position.
        EXPECT_EQ(1, reader.read(buf, 3));
        EXPECT_EQ(-1, reader.read(buf, 3));
        EXPECT_EQ(2, reader.read(buf, 3));
        EXPECT_EQ(2, buf[0]);
        EXPECT_EQ(3, buf[1]);
    }
}

TEST(KeyShiftReader, SkippedBytesAdvanceTheKey) {
    struct Case {
        const char* name;
        std::function<void(Reader&)> skip;
    };
    const Case cases[] = {
        {"skip", [](Reader& r) { r.skip(2); }},
        {"skipFully", [](Reader& r) { r.skipFully(2); }},
    };
    const Bytes key = {1, 2, 3, 4};
    const Bytes data = {0x50, 0x50, 0x50, 0x50, 0x50};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader source(data.data(), 5);
        KeyShiftReader reader(&source, key.data(), 4, false);
        c.skip(reader);
        // Skipping two bytes moves the key to key[2] = 3, so the third byte reads as 0x50 - 3.
        EXPECT_EQ(0x50 - 3, reader.readByte());
    }
}

TEST(KeyShiftReader, CannotRewindAndLeavesItsSourceOpen) {
    const Bytes key = {1};
    const Bytes data = {5, 6, 7};
    MemoryReader source(data.data(), 3);
    KeyShiftReader reader(&source, key.data(), 1, false);
    // 5 - 1 = 4.
    EXPECT_EQ(4, reader.readByte());
    Exception* e = thrownBy([&] { reader.rewind(); });
    ASSERT_NE(nullptr, dynamic_cast<IOException*>(e));
    EXPECT_STREQ("rewind not supported", e->getMessage());
    // The failed rewind leaves the position, so two bytes remain.
    EXPECT_EQ(2, reader.available());

    reader.close();
    // Closing the reader leaves the source open, and both read from one position: the source gives
    // 6 unshifted, then the reader gets 7 - 1 = 6.
    EXPECT_FALSE(source.isClosed());
    EXPECT_EQ(6, source.readByte());
    EXPECT_EQ(6, reader.readByte());
}

}  // namespace
}  // namespace OSTKIT
