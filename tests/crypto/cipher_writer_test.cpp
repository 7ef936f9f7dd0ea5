/*
 * Checks CipherWriter, which encrypts or decrypts what is written to it and passes the result to a
 * downstream OSTKIT::Writer, against EVP run directly with padding off. Each test builds a
 * KeySpec, a CipherContext and a recording, failing or byte-buffer downstream, then writes in
 * varied pieces and calls finish. finish pads the last partial block with zero bytes and reports
 * their number through padCount. The tests cover every cipher and length, streaming of whole
 * blocks, refusal after finish or close, the order of spec checks and ownership of the downstream.
 * They also cover failures from the BIO chain and from downstream, reuse of one context after a
 * failed message, and writing straight into ByteBuffers.
 */
#include "crypto/cipher_writer.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>

#include <cstring>

#include "crypto/cipher_context.h"
#include "support/byte_buffer.h"
#include "support/callback_bio.h"
#include "tests/crypto/cipher_test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::CipherParams;
using testing::evpCrypt;
using testing::kAllCiphers;
using testing::makeSpec;
using testing::pattern;
using testing::RecordingWriter;
using testing::thrownBy;

// Writes data in pieces of the given sizes (cycled), then finishes.
void writeInPieces(CipherWriter& writer, const Bytes& data, const std::vector<size_t>& pieces) {
    size_t offset = 0;
    // The loop runs on offset, not i, so empty input makes no writes and goes straight to finish.
    for (size_t i = 0; offset < data.size(); ++i) {
        // The last piece is cut to what remains: 4099 bytes in pieces {1, 7, 300, 13, 2048, 5} go
        // as 1, 7, 300, 13, 2048, 5, 1, 7, 300, 13, then 1404.
        size_t n = std::min(pieces[i % pieces.size()], data.size() - offset);
        writer.write(data.data() + offset, static_cast<uint32_t>(n));
        offset += n;
    }
    writer.finish();
}

Bytes zeroPadded(Bytes data, uint32_t blockSize) {
    // Rounds up to a whole number of blocks and fills with zeros: 13 bytes with blockSize 8
    // becomes (13 + 7) / 8 * 8 = 16; empty stays empty.
    data.resize((data.size() + blockSize - 1) / blockSize * blockSize, 0);
    return data;
}

TEST(CipherWriterKnownAnswers, MatchEvpForEveryCipherAndLengthAndDecryptBack) {
    // Pieces smaller than a block, between block sizes, and far larger than one, so block
    // boundaries fall inside writes.
    const std::vector<size_t> pieces = {1, 7, 300, 13, 2048, 5};
    CipherContext context;  // one context re-keyed for every message, like the key certificate's
    for (const CipherParams& cipher : kAllCiphers) {
        const size_t bs = cipher.blockSize;
        // Empty, one byte, one short of a block, one block, one over, and two long runs that cross
        // many blocks.
        for (size_t length : {size_t{0}, size_t{1}, bs - 1, bs, bs + 1, size_t{4099}, size_t{6 * 1024}}) {
            SCOPED_TRACE(::testing::Message() << cipher.name << " length " << length);
            // The key seed follows the length, so each message on the shared context is keyed
            // differently.
            KeySpec spec = makeSpec(cipher, static_cast<unsigned>(length));
            Bytes plain = pattern(length, 5 + static_cast<unsigned>(length), 13);
            // The expected ciphertext is EVP over the zero-padded plaintext; an empty message must
            // produce nothing at all.
            Bytes expected = plain.empty()
                                 ? Bytes{}
                                 : evpCrypt(cipher.name, spec, zeroPadded(plain, cipher.blockSize), true);

            RecordingWriter encrypted;
            CipherWriter encryptor(&context, &encrypted, &spec, 1, 0);
            writeInPieces(encryptor, plain, pieces);
            EXPECT_EQ(expected, encrypted.bytes);
            // padCount is the number of zero bytes added, e.g. 8 - 1 = 7 for one byte of DES, and
            // 0 for whole blocks or empty input.
            EXPECT_EQ(expected.size() - plain.size(), encryptor.padCount());
            // Downstream is finished only when something was written.
            EXPECT_EQ(plain.empty() ? 0 : 1, encrypted.finishes);
            for (uint32_t n : encrypted.writes)
                EXPECT_EQ(0u, n % cipher.blockSize) << "output leaves in whole blocks";

            RecordingWriter decrypted;
            CipherWriter decryptor(&context, &decrypted, &spec, 0, 0);
            // Decrypting back in pieces of 3, 1000 and 1 bytes gives the zero-padded plaintext;
            // whole-block input needs no padding, so padCount stays 0.
            writeInPieces(decryptor, encrypted.bytes, {3, 1000, 1});
            EXPECT_EQ(zeroPadded(plain, cipher.blockSize), decrypted.bytes);
            EXPECT_EQ(0u, decryptor.padCount());
        }
    }
}

// One finish scenario: cipher id, direction, input length, and the padCount and output length
// expected after finish.
struct FinishCase {
    const char* name;
    int cipherId;
    uint8_t encrypt;
    size_t length;
    uint32_t padCount;
    size_t outputLength;
};

TEST(CipherWriterFinish, PadsTheLastBlockWithZeroBytes) {
    // Decryption pads too: 12 bytes of DES get 4 zeros to reach 16, and 33 bytes of aes-256-ecb
    // get 15 to reach 48.
    const FinishCase cases[] = {
        {"des 13 bytes", 1, 1, 13, 3, 16},         {"des 16 bytes", 1, 1, 16, 0, 16},
        {"aes-256 1 byte", 4, 1, 1, 15, 16},       {"aes-128-ecb 17 bytes", 3, 1, 17, 15, 32},
        {"nothing written", 2, 1, 0, 0, 0},        {"des decrypt 16 bytes", 1, 0, 16, 0, 16},
        {"des decrypt 12 bytes", 1, 0, 12, 4, 16}, {"aes-256-ecb decrypt 33 bytes", 5, 0, 33, 15, 48},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexing by id - 1 relies on kAllCiphers being in id order.
        const CipherParams& cipher = kAllCiphers[c.cipherId - 1];
        KeySpec spec = makeSpec(cipher);
        Bytes input = pattern(c.length, 1);
        CipherContext context;
        RecordingWriter out;
        CipherWriter writer(&context, &out, &spec, c.encrypt, 0);
        writer.write(input.data(), static_cast<uint32_t>(input.size()));
        writer.finish();
        EXPECT_EQ(c.padCount, writer.padCount());
        ASSERT_EQ(c.outputLength, out.bytes.size());
        if (c.length > 0) {
            // Compared with EVP in the same direction over the zero-padded input, so decryption is
            // checked as well.
            EXPECT_EQ(evpCrypt(cipher.name, spec, zeroPadded(input, cipher.blockSize), c.encrypt), out.bytes);
        }
        EXPECT_EQ(c.length > 0 ? 1 : 0, out.finishes);
        // The writer counts as finished even when nothing was written.
        EXPECT_TRUE(writer.isFinished());
        // Data written: the context is reset; nothing written: it stays armed.
        EXPECT_EQ(c.length == 0, context.writePushed());
    }
}

TEST(CipherWriterFinish, SecondFinishDoesNothing) {
    KeySpec spec = makeSpec(kAllCiphers[0]);
    CipherContext context;
    RecordingWriter out;
    CipherWriter writer(&context, &out, &spec, 1, 0);
    writer.write(pattern(13, 1).data(), 13);
    writer.finish();
    // The second finish adds no padding, sends nothing and does not finish downstream again.
    writer.finish();
    EXPECT_EQ(3u, writer.padCount());
    EXPECT_EQ(16u, out.bytes.size());
    EXPECT_EQ(1, out.finishes);
}

TEST(CipherWriterFinish, AfterAnEmptyMessageTheNextWriterWorks) {
    const CipherParams& cipher = kAllCiphers[1];
    KeySpec spec = makeSpec(cipher);
    CipherContext context;
    RecordingWriter empty;
    {
        CipherWriter writer(&context, &empty, &spec, 1, 0);
        writer.finish();
    }
    EXPECT_TRUE(empty.bytes.empty());
    EXPECT_EQ(0, empty.finishes);

    Bytes plain = pattern(32, 4);
    RecordingWriter out;
    CipherWriter writer(&context, &out, &spec, 1, 0);
    writer.write(plain.data(), 32);
    writer.finish();
    // The context left armed by the empty message must still give exact ciphertext for the next
    // one.
    EXPECT_EQ(evpCrypt(cipher.name, spec, plain, true), out.bytes);
}

TEST(CipherWriterStreaming, WholeBlocksReachDownstreamDuringTheWrite) {
    KeySpec spec = makeSpec(kAllCiphers[0]);
    CipherContext context;
    RecordingWriter out;
    CipherWriter writer(&context, &out, &spec, 1, 0);
    unsigned char zero = 0;
    writer.write(&zero, 0);
    EXPECT_TRUE(out.bytes.empty());
    writer.finish();  // a write of 0 bytes counts nothing: no padding, no flush
    EXPECT_EQ(0u, writer.padCount());
    EXPECT_EQ(0, out.finishes);

    CipherWriter second(&context, &out, &spec, 1, 0);
    Bytes nine = pattern(9, 1);
    second.write(nine.data(), 9);
    // Nine bytes into DES (8-byte blocks): the first block reaches downstream during the write,
    // and the ninth byte waits in the cipher.
    EXPECT_EQ(8u, out.bytes.size());
    second.flush();  // passes nothing on: the partial block stays in the cipher
    EXPECT_EQ(8u, out.bytes.size());
    second.writeByte(0x1FF);  // the low 8 bits
    // Ten bytes have now been written, but only one whole block has gone out.
    EXPECT_EQ(8u, out.bytes.size());
    second.finish();
    Bytes expectedPlain = nine;
    expectedPlain.push_back(0xFF);
    EXPECT_EQ(evpCrypt("des-ede3-cbc", spec, zeroPadded(expectedPlain, 8), true), out.bytes);
    // Ten bytes pad to 16, so 6 zero bytes are added.
    EXPECT_EQ(6u, second.padCount());
}

TEST(CipherWriterState, WritesAfterFinishOrCloseAreRefused) {
    struct Case {
        const char* name;
        void (*end)(CipherWriter&);
        int code;
        const char* message;
    };
    // finish and close give different codes and messages; when both have happened, the close error
    // is reported.
    const Case cases[] = {
        {"finished", [](CipherWriter& w) { w.finish(); }, -1024, "Writer has been finished."},
        {"closed", [](CipherWriter& w) { w.close(); }, -1023, "Writer has been closed"},
        {"finished and closed", [](CipherWriter& w) { w.finish(), w.close(); }, -1023,
         "Writer has been closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeySpec spec = makeSpec(kAllCiphers[1]);
        CipherContext context;
        RecordingWriter out;
        CipherWriter writer(&context, &out, &spec, 1, 0);
        writer.write(pattern(16, 1).data(), 16);
        c.end(writer);
        // The output length is remembered so the refused writes can be shown to add nothing.
        size_t before = out.bytes.size();
        for (auto write :
             {+[](CipherWriter& w) { w.writeByte(1); },
              +[](CipherWriter& w) { w.write(reinterpret_cast<const unsigned char*>("abc"), 3); }}) {
            auto* e = thrownBy<OSTKIT::IOException>([&] { write(writer); });
            ASSERT_NE(nullptr, e);
            EXPECT_EQ(c.code, e->getCode());
            EXPECT_STREQ(c.message, e->getMessage());
        }
        EXPECT_EQ(before, out.bytes.size());
    }
}

TEST(CipherWriterState, ChainFailuresAreReported) {
    KeySpec spec = makeSpec(kAllCiphers[1]);
    CipherContext context;
    RecordingWriter out;
    CipherWriter writer(&context, &out, &spec, 1, 0);
    // The end of the chain refuses every block, as a failing sink would. The
    // cipher BIO takes the first block and holds its output; the next write
    // meets the refusal, and so does the flush.
    OSTKIT::setBioWriteCallback(context.writeCallbackBio(), nullptr,
                                [](void*, const char*, int) { return 0; });
    writer.write(pattern(16, 1).data(), 16);
    auto* e = thrownBy<OSTKIT::IOException>([&] { writer.write(pattern(16, 2).data(), 16); });
    ASSERT_NE(nullptr, e);
    // The message carries the size of the refused write and the -1 result.
    EXPECT_EQ(-5001, e->getCode());
    EXPECT_STREQ("BIO_write error size=16, result=-1", e->getMessage());
    // finish then fails to flush the held block, and the writer is not marked finished.
    e = thrownBy<OSTKIT::IOException>([&] { writer.finish(); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-2, e->getCode());
    EXPECT_STREQ("Flush failed", e->getMessage());
    EXPECT_FALSE(writer.isFinished());
    // Nothing reaches the RecordingWriter, because the callback BIO refuses every block.
    EXPECT_TRUE(out.bytes.empty());
}

TEST(CipherWriterState, CloseClosesDownstreamOnceWithoutFinishing) {
    KeySpec spec = makeSpec(kAllCiphers[0]);
    CipherContext context;
    RecordingWriter out;
    CipherWriter writer(&context, &out, &spec, 1, 0);
    writer.write(pattern(12, 1).data(), 12);
    writer.close();
    writer.close();
    // Repeated close closes downstream only once.
    EXPECT_EQ(1, out.closes);
    // close does not finish downstream.
    EXPECT_EQ(0, out.finishes);
    EXPECT_EQ(8u, out.bytes.size());  // the partial block is lost
    EXPECT_TRUE(writer.isClosed());
}

TEST(CipherWriterState, OwnedDownstreamIsDeletedWithTheWriter) {
    struct CountedWriter : RecordingWriter {
        explicit CountedWriter(int* deletions) : deletions(deletions) {}
        ~CountedWriter() override { ++*deletions; }
        int* deletions;
    };
    KeySpec spec = makeSpec(kAllCiphers[1]);
    CipherContext context;
    int deletions = 0;
    { CipherWriter owning(&context, new CountedWriter(&deletions), &spec, 1, 1); }
    EXPECT_EQ(1, deletions);
    CountedWriter kept(&deletions);
    { CipherWriter borrowing(&context, &kept, &spec, 1, 0); }
    EXPECT_EQ(1, deletions);
}

TEST(CipherWriterConstruction, RefusesBadSpecsInTheOrderCipherKeyIv) {
    Bytes key = pattern(32, 1);
    struct Case {
        const char* name;
        KeySpec spec;
        const char* message;
    };
    // Builds a KeySpec by hand, zeroed first, so it can hold ids and lengths that makeSpec would
    // never produce.
    auto raw = [&](int id, uint8_t keyLen, uint8_t ivLen) {
        KeySpec s;
        std::memset(&s, 0, sizeof s);
        s.cipherId = id;
        std::memcpy(s.key, key.data(), 32);
        s.keyLen = keyLen;
        s.ivLen = ivLen;
        return s;
    };
    // Each spec is also wrong in every check after the first it fails, so the message shows which
    // check runs first: cipher id, then key size, then IV size.
    const Case cases[] = {
        {"bad id, key and iv", raw(9, 3, 3), "Invalid cipher"},
        {"bad key and iv", raw(1, 16, 3), "Invalid key size"},
        {"des without iv", raw(1, 24, 0), "Invalid IV Size, need 8, got 0"},
        {"ecb with iv", raw(3, 16, 16), "Invalid IV Size, need 0, got 16"},
        {"iv too long", raw(4, 32, 65), "Invalid IV Size, need 16, got 65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CipherContext context;
        RecordingWriter out;
        auto* e = thrownBy([&] { CipherWriter writer(&context, &out, &c.spec, 1, 0); });
        ASSERT_NE(nullptr, e);
        EXPECT_STREQ(c.message, e->getMessage());
    }
}

// A downstream that accepts a number of bytes and then throws its own exception.
class FailingWriter : public RecordingWriter {
  public:
    explicit FailingWriter(size_t room) : room_(room) {}
    void write(const unsigned char* buf, uint32_t n) override {
        // Throws when a write would take the total past room, before recording any of it, so bytes
        // holds only whole accepted writes.
        if (bytes.size() + n > room_) {
            // The pointer is kept so the test can check that the same object reaches the caller.
            thrown = new OSTKIT::EOFException();
            throw thrown;
        }
        RecordingWriter::write(buf, n);
    }
    OSTKIT::EOFException* thrown = nullptr;

  private:
    size_t room_;
};

TEST(CipherWriterDownstreamFailure, FullFixedBufferDeliversItsOwnException) {
    const CipherParams& cipher = kAllCiphers[1];
    KeySpec spec = makeSpec(cipher);
    CipherContext context;
    // 40 bytes hold two 16-byte AES blocks; the third does not fit.
    unsigned char memory[40];
    OSTKIT::ByteBuffer fixed(memory, sizeof memory);
    CipherWriter writer(&context, &fixed, &spec, 1, 0);
    Bytes plain = pattern(64, 1);
    size_t written = 0;
    auto* e = thrownBy<OSTKIT::IOException>([&] {
        for (; written < plain.size(); written += 16)
            writer.write(plain.data() + written, 16);
    });
    ASSERT_NE(nullptr, e);
    // The ByteBuffer's own overflow error reaches the caller.
    EXPECT_EQ(-101, e->getCode());
    EXPECT_STREQ("Buffer overflow", e->getMessage());
    // The same exception is also left as the current exception.
    EXPECT_EQ(e, OSTKIT::currentException());
    // written stops at 32, because the third 16-byte write throws before written advances.
    EXPECT_EQ(32u, written);
    EXPECT_FALSE(writer.isFinished());
    // The two blocks that fitted are the true ciphertext.
    Bytes expected = evpCrypt(cipher.name, spec, Bytes(plain.begin(), plain.begin() + 32), true);
    EXPECT_EQ(expected, Bytes(memory, memory + fixed.length()));
}

TEST(CipherWriterDownstreamFailure, TheSameObjectReachesTheCallerFromWriteAndFinish) {
    struct Case {
        const char* name;
        size_t room;
        size_t length;
        bool failsInFinish;
    };
    // Room 0 fails on the first block, room 4096 fails part way through 20000 bytes, and room 16
    // takes the first of 20 bytes' blocks and fails when finish sends the padded second.
    const Case cases[] = {
        {"first block", 0, 64, false},
        {"part way through a long write", 4096, 20000, false},
        {"padded last block in finish", 16, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeySpec spec = makeSpec(kAllCiphers[3]);
        CipherContext context;
        FailingWriter out(c.room);
        CipherWriter writer(&context, &out, &spec, 1, 0);
        Bytes plain = pattern(c.length, 2);
        OSTKIT::EOFException* caught = nullptr;
        try {
            writer.write(plain.data(), static_cast<uint32_t>(plain.size()));
            // Reached only when the write succeeded, which only the last case expects.
            EXPECT_TRUE(c.failsInFinish);
            writer.finish();
        } catch (OSTKIT::EOFException* e) {
            caught = e;
        }
        ASSERT_NE(nullptr, caught);
        EXPECT_EQ(out.thrown, caught);
        EXPECT_FALSE(writer.isFinished());
        // Because of the failure, downstream is never finished.
        EXPECT_EQ(0, out.finishes);
    }
}

TEST(CipherWriterDownstreamFailure, NextMessageOnTheContextCarriesNoStaleBytes) {
    const CipherParams& cipher = kAllCiphers[0];
    CipherContext context;
    // The 9000-byte write fails at different points: on the first block, after one 8-byte block,
    // and after about 4000 bytes.
    for (size_t room : {size_t{0}, size_t{8}, size_t{4000}}) {
        SCOPED_TRACE(room);
        KeySpec failedSpec = makeSpec(cipher, 3);
        FailingWriter failing(room);
        {
            CipherWriter writer(&context, &failing, &failedSpec, 1, 0);
            Bytes plain = pattern(9000, 1);
            EXPECT_NE(nullptr, thrownBy<OSTKIT::EOFException>([&] { writer.write(plain.data(), 9000); }));
        }
        KeySpec spec = makeSpec(cipher, 4);
        Bytes plain = pattern(24, 9);
        RecordingWriter out;
        CipherWriter writer(&context, &out, &spec, 1, 0);
        writer.write(plain.data(), 24);
        writer.finish();
        // A fresh key and exact EVP output show that no bytes from the failed message leak into
        // the next one.
        EXPECT_EQ(evpCrypt(cipher.name, spec, plain, true), out.bytes);
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The cipher writes straight into a byte buffer downstream; the buffer must end
// up with exactly what the chain hands to any other writer, behind the bytes it
// held, and a fixed buffer must fill and overflow at the same byte.
TEST(CipherWriterIntoByteBuffer, SameBytesAsThroughTheChainForEveryKindOfBuffer) {
    const Bytes prefix = {0xA1, 0xA2, 0xA3};
    CipherContext context;
    for (const CipherParams& cipher : kAllCiphers) {
        const size_t bs = cipher.blockSize;
        // Both directions; decrypting arbitrary input is valid because it is whole blocks after
        // zero padding.
        for (uint8_t encrypt : {uint8_t{1}, uint8_t{0}}) {
            // Lengths cover a single byte, block edges and runs far longer than the 5000-byte
            // pieces.
            for (size_t length : {size_t{1}, bs, bs + 1, size_t{4099}, size_t{70000}}) {
                SCOPED_TRACE(::testing::Message()
                             << cipher.name << (encrypt ? " encrypt " : " decrypt ") << length);
                KeySpec spec = makeSpec(cipher, static_cast<unsigned>(length));
                Bytes input = pattern(length, 3, 11);
                RecordingWriter chain;
                // The reference run writes to a RecordingWriter; its bytes are what every buffer
                // must end up holding.
                CipherWriter reference(&context, &chain, &spec, encrypt, 0);
                writeInPieces(reference, input, {5000, 1, 33});
                const Bytes expected = chain.bytes;

                OSTKIT::ByteBuffer growable;
                // A 3-byte prefix written first checks that output is appended after what the
                // buffer held.
                growable.write(prefix.data(), static_cast<uint32_t>(prefix.size()));
                CipherWriter intoGrowable(&context, &growable, &spec, encrypt, 0);
                writeInPieces(intoGrowable, input, {5000, 1, 33});
                EXPECT_EQ(reference.padCount(), intoGrowable.padCount());
                // finish is passed on to the growable buffer.
                EXPECT_TRUE(growable.isFinished());
                Bytes grown(growable.data(), growable.data() + growable.length());
                EXPECT_EQ(prefix, Bytes(grown.begin(), grown.begin() + 3));
                EXPECT_EQ(expected, Bytes(grown.begin() + 3, grown.end()));

                // Memory of exactly prefix plus expected output must fill without overflowing.
                Bytes exactMemory(prefix.size() + expected.size());
                OSTKIT::ByteBuffer exact(exactMemory.data(), static_cast<uint32_t>(exactMemory.size()));
                exact.write(prefix.data(), static_cast<uint32_t>(prefix.size()));
                CipherWriter intoExact(&context, &exact, &spec, encrypt, 0);
                writeInPieces(intoExact, input, {5000, 1, 33});
                EXPECT_EQ(exactMemory.size(), exact.length());
                EXPECT_EQ(expected, Bytes(exactMemory.begin() + 3, exactMemory.end()));

                // One byte short, so the last block cannot fit and the overflow comes on it.
                Bytes shortMemory(prefix.size() + expected.size() - 1);
                OSTKIT::ByteBuffer tooShort(shortMemory.data(), static_cast<uint32_t>(shortMemory.size()));
                tooShort.write(prefix.data(), static_cast<uint32_t>(prefix.size()));
                CipherWriter intoTooShort(&context, &tooShort, &spec, encrypt, 0);
                auto* e = thrownBy<OSTKIT::IOException>([&] {
                    writeInPieces(intoTooShort, input, {5000, 1, 33});
                });
                ASSERT_NE(nullptr, e);
                // Same code and message as when a fixed buffer overflows through a plain write.
                EXPECT_EQ(-101, e->getCode());
                EXPECT_STREQ("Buffer overflow", e->getMessage());
                // Every block before the one that did not fit arrived, and nothing else.
                ASSERT_EQ(prefix.size() + expected.size() - bs, tooShort.length());
                EXPECT_EQ(Bytes(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(bs)),
                          Bytes(shortMemory.begin() + 3,
                                shortMemory.begin() + static_cast<std::ptrdiff_t>(tooShort.length())));
            }
        }
    }
}

}  // namespace
}  // namespace corvane
