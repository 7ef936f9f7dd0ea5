/*
 * Checks CipherReader, which decrypts what an upstream OSTKIT::Reader supplies, against ciphertext
 * made directly with EVP for each cipher in kAllCiphers. Each test builds a KeySpec with makeSpec
 * and wraps the EVP output in a PieceReader that hands it out in bounded pieces. It then reads the
 * data back through a CipherReader tied to a CipherContext. The tests pin down the end of the
 * stream (-1 plus one "Result was" line on stdout), a truncated last block, closing, key length
 * refusal, the context's factory, and upstream exceptions passing through unchanged.
 * CipherReaderBase is checked as a reader that yields nothing and ignores close.
 */
#include "crypto/cipher_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "crypto/cipher_context.h"
#include "tests/crypto/cipher_test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::CipherParams;
using testing::evpCrypt;
using testing::kAllCiphers;
using testing::makeSpec;
using testing::pattern;
using testing::PieceReader;
using testing::thrownBy;

// Reads until -1 in reads of the given sizes (cycled); returns what came and
// what the reader printed meanwhile.
Bytes readAll(OSTKIT::Reader& reader, const std::vector<int>& sizes, std::string* printed = nullptr) {
    Bytes out;
    ::testing::internal::CaptureStdout();
    // The loop ends only on -1 or the size cap; i indexes sizes modulo its length, so {1, 5, 700,
    // 16} asks for 1, 5, 700, 16, 1, 5, ... bytes.
    for (size_t i = 0;; ++i) {
        Bytes piece(sizes[i % sizes.size()]);
        int n = reader.read(piece.data(), static_cast<int>(piece.size()));
        if (n == -1)
            break;
        // A read may return 0 and append nothing, but any other negative count besides -1 fails
        // the test.
        EXPECT_GE(n, 0);
        out.insert(out.end(), piece.begin(), piece.begin() + n);
        // Stops after 1 MiB (1 << 20 bytes) so a reader that never returns -1 cannot hang the
        // test.
        if (out.size() > (1u << 20))
            break;
    }
    // Capture covers the whole loop, so printed holds everything the reader wrote to stdout,
    // including the line printed at the end.
    std::string text = ::testing::internal::GetCapturedStdout();
    if (printed != nullptr)
        *printed = text;
    return out;
}

TEST(CipherReaderKnownAnswers, DecryptsWhatEvpEncryptedForEveryCipher) {
    CipherContext context;
    for (const CipherParams& cipher : kAllCiphers) {
        // One block, two blocks, and 300 blocks, enough for the 700-byte reads and 100-byte
        // upstream pieces to straddle many block boundaries.
        for (size_t blocks : {1u, 2u, 300u}) {
            SCOPED_TRACE(::testing::Message() << cipher.name << " blocks " << blocks);
            KeySpec spec = makeSpec(cipher, static_cast<unsigned>(blocks));
            Bytes plain = pattern(blocks * cipher.blockSize, 3);
            // Upstream gives at most 100 bytes per read, which is not a multiple of 8 or 16, so
            // blocks arrive split across upstream reads.
            PieceReader upstream(evpCrypt(cipher.name, spec, plain, true), 100);
            CipherReader reader(&context, &upstream, &spec);
            std::string printed;
            EXPECT_EQ(plain, readAll(reader, {1, 5, 700, 16}, &printed));
            // The whole loop prints exactly one line, "Result was -1", at the end.
            EXPECT_EQ("Result was -1\n", printed);
        }
    }
}

TEST(CipherReaderEnd, SixteenBytesThenEndWithOnePrintedLine) {
    const CipherParams& cipher = kAllCiphers[1];
    KeySpec spec = makeSpec(cipher);
    // pattern with seed 0xF0 and step 1 gives 0xF0, 0xF1, ... 0xFF.
    Bytes plain = pattern(16, 0xF0, 1);  // the last byte is 0xFF
    PieceReader upstream(evpCrypt(cipher.name, spec, plain, true));
    CipherContext context;
    CipherReader reader(&context, &upstream, &spec);
    Bytes out(16);
    // The single block comes out whole on the first read.
    EXPECT_EQ(16, reader.read(out.data(), 16));
    EXPECT_EQ(plain, out);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, reader.read(out.data(), 16));
    std::string printed = ::testing::internal::GetCapturedStdout();
    // rfind at position 0 checks that the text starts with "Result was "; the newline count checks
    // that it is a single line.
    EXPECT_EQ(0u, printed.rfind("Result was ", 0));
    EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n'));
    // A zero-length read after the end returns 0, not -1.
    EXPECT_EQ(0, reader.read(out.data(), 0));
}

TEST(CipherReaderEnd, ReadByteGivesZeroTo255) {
    const CipherParams& cipher = kAllCiphers[4];
    KeySpec spec = makeSpec(cipher);
    Bytes plain(16, 0xFF);
    // Plaintext is 0xFF, 0x00, then fourteen 0xFF bytes.
    plain[1] = 0;
    PieceReader upstream(evpCrypt(cipher.name, spec, plain, true));
    CipherContext context;
    CipherReader reader(&context, &upstream, &spec);
    // readByte returns the byte as 0..255, so 0xFF gives 255 and cannot be mistaken for -1.
    EXPECT_EQ(255, reader.readByte());
    EXPECT_EQ(0, reader.readByte());
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(255, reader.readByte());
    ::testing::internal::CaptureStdout();
    // Stdout is captured only to swallow the end line.
    EXPECT_EQ(-1, reader.readByte());
    ::testing::internal::GetCapturedStdout();
}

TEST(CipherReaderEnd, PartialLastBlockIsNotDelivered) {
    const CipherParams& cipher = kAllCiphers[0];
    KeySpec spec = makeSpec(cipher);
    Bytes plain = pattern(16, 1);
    Bytes ciphertext = evpCrypt(cipher.name, spec, plain, true);
    // DES ciphertext of 16 bytes is two 8-byte blocks; cutting to 12 leaves one whole block and 4
    // bytes of the second.
    ciphertext.resize(12);
    PieceReader upstream(ciphertext);
    CipherContext context;
    CipherReader reader(&context, &upstream, &spec);
    // Only the first 8 plaintext bytes come back; the 4 trailing bytes never form a block.
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 8), readAll(reader, {64}));
}

TEST(CipherReaderClose, DisarmsTheContextAndClosesUpstreamOnce) {
    KeySpec spec = makeSpec(kAllCiphers[1]);
    PieceReader upstream(Bytes(32));
    CipherContext context;
    CipherReader reader(&context, &upstream, &spec);
    // While open, readChain is the cipher BIO; after close it is the read callback BIO, so close
    // takes the cipher off the front of the read chain.
    EXPECT_EQ(context.cipherBio(), context.readChain());
    reader.close();
    reader.close();
    EXPECT_EQ(context.readCallbackBio(), context.readChain());
    // Two closes on the reader close upstream only once.
    EXPECT_EQ(1, upstream.closes);
    unsigned char buf[4];
    // Both read and readByte are tried; the unary + turns each captureless lambda into a plain
    // function pointer so both fit one initializer list.
    for (auto read : {+[](CipherReader&r, unsigned char*b) { r.read(b, 4); },
                      +[](CipherReader&r, unsigned char*) { r.readByte(); }}) {
        auto* e = thrownBy<OSTKIT::IOException>([&] { read(reader, buf); });
        ASSERT_NE(nullptr, e);
        // Both kinds of read after close give the same code and message.
        EXPECT_EQ(-2012, e->getCode());
        EXPECT_STREQ("Reader has been closed", e->getMessage());
    }
}

TEST(CipherReaderConstruction, WrongKeyLengthArmsNothing) {
    KeySpec spec = makeSpec(kAllCiphers[0]);
    // kAllCiphers[0] is des-ede3-cbc with a 24-byte key, so a 16-byte key must be refused.
    spec.keyLen = 16;
    PieceReader upstream(Bytes(16));
    CipherContext context;
    auto* e =
        thrownBy<OSTKIT::InvalidKeySizeException>([&] { CipherReader reader(&context, &upstream, &spec); });
    ASSERT_NE(nullptr, e);
    // The failed constructor leaves nothing pushed on either the read or the write chain of the
    // context.
    EXPECT_FALSE(context.readPushed());
    EXPECT_FALSE(context.writePushed());
    // The factory throws the same exception rather than returning null.
    EXPECT_NE(nullptr,
              thrownBy<OSTKIT::InvalidKeySizeException>([&] { context.newCipherReader(&upstream, &spec); }));
}

TEST(CipherReaderConstruction, FactoryMakesAWorkingReader) {
    const CipherParams& cipher = kAllCiphers[3];
    KeySpec spec = makeSpec(cipher);
    Bytes plain = pattern(48, 2);
    PieceReader upstream(evpCrypt(cipher.name, spec, plain, true));
    CipherContext context;
    // The test takes ownership of the returned reader and deletes it through unique_ptr.
    std::unique_ptr<CipherReader> reader(context.newCipherReader(&upstream, &spec));
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(plain, readAll(*reader, {48}));
}

TEST(CipherReaderUpstreamFailure, DeliversTheUpstreamsOwnException) {
    struct FailingReader : PieceReader {
        using PieceReader::PieceReader;
        int read(unsigned char* buf, int n) override {
            // The third upstream read throws a freshly allocated EOFException as a pointer, which
            // is what the catch below expects.
            if (++reads == 3) {
                thrown = new OSTKIT::EOFException();
                throw thrown;
            }
            return PieceReader::read(buf, n);
        }
        int reads = 0;
        OSTKIT::EOFException* thrown = nullptr;
    };
    const CipherParams& cipher = kAllCiphers[1];
    KeySpec spec = makeSpec(cipher);
    // 160 bytes of ciphertext handed out 16 at a time, so the failure comes before all ten blocks
    // have been read.
    FailingReader upstream(evpCrypt(cipher.name, spec, pattern(160, 1), true), 16);
    CipherContext context;
    CipherReader reader(&context, &upstream, &spec);
    OSTKIT::EOFException* caught = nullptr;
    Bytes buf(16);
    int delivered = 0;
    ::testing::internal::CaptureStdout();
    try {
        for (int i = 0; i < 20; ++i)
            delivered += reader.read(buf.data(), 16);
    } catch (OSTKIT::EOFException* e) {
        caught = e;
    }
    std::string printed = ::testing::internal::GetCapturedStdout();
    // Fewer than all 160 plaintext bytes reach the caller before the failure.
    EXPECT_LT(delivered, 160);
    ASSERT_NE(nullptr, caught);
    // The caller gets the very object upstream threw, not a wrapper or copy.
    EXPECT_EQ(upstream.thrown, caught);
    // No "Result was" line is printed, so a failure is not treated as the end of the stream.
    EXPECT_EQ("", printed);
}

TEST(CipherReaderBase, ProducesNothingAndStaysOpen) {
    CipherReaderBase reader;
    unsigned char buf[4];
    EXPECT_EQ(-1, reader.read(buf, 4));
    EXPECT_EQ(-1, reader.readByte());
    reader.close();
    // close on the base leaves it open, and reads still return -1 rather than throwing.
    EXPECT_FALSE(reader.isClosed());
    EXPECT_EQ(-1, reader.read(buf, 4));
}

}  // namespace
}  // namespace corvane
