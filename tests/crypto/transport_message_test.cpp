// Transport messages: round trips, the message-key derivation, the decryption and
// encryption failures, random draws that fail, and one-at-a-time use from threads.
#define OPENSSL_SUPPRESS_DEPRECATED  // RAND_set_rand_method stands in for a failing generator
#include <openssl/rand.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "certificate_test_support.h"
#include "crypto/key_certificate.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace {

using certificate_test::Bytes;
using certificate_test::bytesOf;
using certificate_test::CertificateFile;
using certificate_test::expectedMessageKey;
using certificate_test::ParsedCertificate;
using certificate_test::pattern;
using certificate_test::RecordingWriter;
using corvane::KeyCertificate;
using OSTKIT::ByteSpan;

// Default stream key for certificateOf and parsedOf; a test that passes another key to
// certificateOf cannot compare the result with parsedOf.
const Bytes kStreamKey = certificate_test::testStreamKey();
// All eight bytes differ, so storing them in the wrong order would change the derived keys.
constexpr int64_t kCreated = 0x0102030405060708;

// Defaults give a usable certificate of 1000 keys of width 24, whose table is count times width,
// 24000 bytes; each test changes one field to see its effect.
struct CertificateFields {
    Bytes master = pattern(256, 5);
    int32_t count = 1000;
    unsigned char width = 24;
    Bytes table = pattern(1000 * 24, 77);
    int64_t created = kCreated;
};

// The master block is written only when non-empty and the table only when count is positive or
// table bytes are given, so clearing both leaves that block out of the file.
CertificateFile fileOf(const CertificateFields& f) {
    CertificateFile file;
    file.magic().name("transport test").created(f.created);
    if (!f.master.empty())
        file.master(f.master);
    if (f.count > 0 || !f.table.empty())
        file.table(f.count, f.width, f.table);
    return file.end();
}

std::unique_ptr<KeyCertificate> certificateOf(const CertificateFields& f,
                                              const Bytes& streamKey = kStreamKey) {
    const Bytes stored = fileOf(f).shifted(streamKey);
    return std::make_unique<KeyCertificate>(stored.data(), static_cast<uint32_t>(stored.size()),
                                            streamKey.data());
}

// Parses the same stored file on the test side; it matches certificateOf only while the default
// stream key is used.
ParsedCertificate parsedOf(const CertificateFields& f) {
    return certificate_test::parseCertificate(fileOf(f).shifted(kStreamKey), kStreamKey);
}

// A span over bytes, or none for an empty vector.
struct Extra {
    // bytes is declared before span, so it is built first and span can point into this object's
    // own copy.
    explicit Extra(const Bytes& b) : bytes(b), span{bytes.data(), static_cast<uint32_t>(bytes.size())} {}
    const ByteSpan* get() const { return bytes.empty() ? nullptr : &span; }
    Bytes bytes;
    ByteSpan span;
};

Bytes encrypt(KeyCertificate& c, const Bytes& plain, const ByteSpan* extra) {
    OSTKIT::ByteBuffer out(0);
    c.encrypt(plain.data(), static_cast<uint32_t>(plain.size()), &out, extra);
    return Bytes(out.data(), out.data() + out.length());
}

// The plaintext with the pad bytes dropped, as the transport natives return it.
Bytes decrypt(KeyCertificate& c, const Bytes& message, const ByteSpan* extra, int* padCount = nullptr) {
    OSTKIT::ByteBuffer out(0);
    // The returned pad count is checked against the output length before it is subtracted, so a
    // bad count fails the check instead of cutting past the start of the output.
    const int p = c.decrypt(message.data(), static_cast<uint32_t>(message.size()), &out, extra);
    if (padCount != nullptr)
        *padCount = p;
    EXPECT_LE(static_cast<uint32_t>(p), out.length());
    return Bytes(out.data(), out.data() + out.length() - p);
}

Bytes derive(KeyCertificate& c, uint32_t n, const ByteSpan* extra) {
    // The buffer is zeroed and sized for any width, but only the certificate's width bytes, 24 by
    // default, are compared.
    unsigned char key[corvane::kMessageKeyBufferSize] = {};
    c.deriveMessageKey(n, key, extra);
    return Bytes(key, key + c.width());
}

// Replaces OpenSSL's generator while it lives: every draw fails, or gives one byte value.
class ScopedRandom {
  public:
    // failing stores -1, so bytes reports failure and status reports not ready; constant fills
    // every requested byte with one value.
    static ScopedRandom failing() { return ScopedRandom(-1); }
    static ScopedRandom constant(unsigned char value) { return ScopedRandom(value); }
    // The moved-from object gives up its saved method, so only one destructor puts the previous
    // generator back.
    ScopedRandom(ScopedRandom&& other) noexcept : saved_(other.saved_) { other.saved_ = nullptr; }
    ~ScopedRandom() {
        if (saved_ != nullptr)
            RAND_set_rand_method(saved_);
    }

  private:
    // The current method is saved before s_method is installed; s_value is static and shared by
    // every instance, so the last one made sets the value.
    explicit ScopedRandom(int value) : saved_(RAND_get_rand_method()) {
        s_value = value;
        RAND_set_rand_method(&s_method);
    }
    static int bytes(unsigned char* buf, int num) {
        if (s_value < 0)
            return 0;
        for (int i = 0; i < num; ++i)
            buf[i] = static_cast<unsigned char>(s_value);
        return 1;
    }
    static int status() { return s_value >= 0; }

    static inline int s_value = 0;
    // The fields are, in order, seed, bytes, cleanup, add, pseudorand and status; bytes serves
    // both the plain and the pseudo-random draws.
    static inline RAND_METHOD s_method = {nullptr, bytes, nullptr, nullptr, bytes, status};
    const RAND_METHOD* saved_;
};

// Runs f and expects an exception of the family with the given code whose message contains text.
template <typename F>
OSTKIT::Exception* expectFailure(F f, int code, const std::string& text) {
    // The library throws pointers to OSTKIT::Exception, so the catch takes a pointer and hands it
    // back to the caller.
    try {
        f();
    } catch (OSTKIT::Exception* e) {
        EXPECT_EQ(e->getCode(), code) << e->getMessage();
        EXPECT_NE(std::string(e->getMessage()).find(text), std::string::npos) << e->getMessage();
        return e;
    }
    // Reached only when f returned normally, which is itself a failure of the expectation.
    ADD_FAILURE() << "no exception; expected: " << text;
    return nullptr;
}

class TransportMessage : public ::testing::Test {
  protected:
    // Each test gets a fresh certificate built from the default fields.
    std::unique_ptr<KeyCertificate> certificate = certificateOf(CertificateFields());
};

TEST_F(TransportMessage, RoundTripsEveryLengthWithAndWithoutExtraBytes) {
    // Lengths around one 8-byte block, plus 4096 and one mebibyte, exercise the empty, partial,
    // exact and multi-block cases.
    const uint32_t lengths[] = {0, 1, 7, 8, 9, 4096, 1 << 20};
    const Bytes extras[] = {{}, bytesOf("caller's extra bytes")};
    for (const Bytes& extraBytes : extras) {
        const Extra extra(extraBytes);
        for (uint32_t length : lengths) {
            SCOPED_TRACE("length " + std::to_string(length) + ", extra " + std::to_string(extraBytes.size()));
            const Bytes plain = pattern(length, length);
            const Bytes message = encrypt(*certificate, plain, extra.get());
            const uint32_t padded = (length + 7) / 8 * 8;
            // Twelve bytes are framing: two for the key number, one IV length, eight IV bytes and
            // one pad count; 9 plaintext bytes pad to 16 and give a 28-byte message.
            ASSERT_EQ(message.size(), 12 + padded);
            EXPECT_LT(message[0] << 8 | message[1], 1000);
            EXPECT_EQ(message[2], 8);
            // The pad count byte is what padding added, for example 16 - 9 = 7.
            EXPECT_EQ(message.back(), padded - length);
            int padCount = -1;
            EXPECT_EQ(decrypt(*certificate, message, extra.get(), &padCount), plain);
            EXPECT_EQ(padCount, static_cast<int>(padded - length));
        }
    }
}

// Plaintexts of 0, 1, 8 and 9 bytes give messages of 12, 20, 20 and 28 bytes
// with pad counts 0, 7, 0 and 7; the empty one decrypts to nothing.
TEST_F(TransportMessage, MessageSizesAndPadCounts) {
    const struct {
        uint32_t plain;
        std::size_t message;
        unsigned pad;
    } cases[] = {{0, 12, 0}, {1, 20, 7}, {8, 20, 0}, {9, 28, 7}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.plain);
        const Bytes message = encrypt(*certificate, pattern(k.plain, 1), nullptr);
        EXPECT_EQ(message.size(), k.message);
        EXPECT_EQ(message.back(), k.pad);
    }
    RecordingWriter out;
    const Bytes empty = encrypt(*certificate, {}, nullptr);
    // Decrypting the 12-byte empty message returns pad count 0 and writes nothing to the writer.
    EXPECT_EQ(certificate->decrypt(empty.data(), 12, &out, nullptr), 0);
    EXPECT_TRUE(out.bytes.empty());
}

TEST_F(TransportMessage, EachEncryptionDrawsItsOwnKeyAndIv) {
    const Bytes plain = bytesOf("the same plaintext twice");
    const Bytes first = encrypt(*certificate, plain, nullptr);
    const Bytes second = encrypt(*certificate, plain, nullptr);
    EXPECT_NE(first, second);
    // Bytes 3 to 10 are the IV; the two messages must differ there, not only somewhere in the
    // ciphertext.
    EXPECT_NE(Bytes(first.begin() + 3, first.begin() + 11), Bytes(second.begin() + 3, second.begin() + 11));
    EXPECT_EQ(decrypt(*certificate, first, nullptr), plain);
    EXPECT_EQ(decrypt(*certificate, second, nullptr), plain);
}

TEST_F(TransportMessage, OtherExtraBytesGiveOtherBytesWithoutError) {
    const Bytes plain = pattern(100, 3);
    const Extra right(bytesOf("right")), wrong(bytesOf("wrong"));
    const Bytes message = encrypt(*certificate, plain, right.get());
    // Decryption cannot tell the extra bytes were wrong or missing: it returns a plaintext of the
    // right length with other contents.
    for (const ByteSpan* other : {wrong.get(), static_cast<const ByteSpan*>(nullptr)}) {
        const Bytes got = decrypt(*certificate, message, other);
        EXPECT_EQ(got.size(), plain.size());
        EXPECT_NE(got, plain);
    }
}

TEST_F(TransportMessage, EmptyExtraSpanActsAsNone) {
    const Bytes none;
    // A non-null span of length 0 must behave exactly like null in derivation and in both
    // directions of a round trip.
    const ByteSpan empty{none.data(), 0};
    EXPECT_EQ(derive(*certificate, 17, &empty), derive(*certificate, 17, nullptr));
    const Bytes plain = pattern(50, 9);
    EXPECT_EQ(decrypt(*certificate, encrypt(*certificate, plain, &empty), nullptr), plain);
    EXPECT_EQ(decrypt(*certificate, encrypt(*certificate, plain, nullptr), &empty), plain);
}

// The derivation against its definition, for key numbers 0 (the stream key not
// hashed at all), 1 and 999 (hashed 999 times), with and without extra bytes.
TEST_F(TransportMessage, MessageKeyFollowsItsDefinition) {
    const ParsedCertificate parsed = parsedOf(CertificateFields());
    const Extra extra(bytesOf("extra"));
    for (uint32_t n : {0u, 1u, 999u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(derive(*certificate, n, nullptr), expectedMessageKey(parsed, kStreamKey, n, {}));
        EXPECT_EQ(derive(*certificate, n, extra.get()),
                  expectedMessageKey(parsed, kStreamKey, n, extra.bytes));
    }
}

// Two certificates that differ only in their stream key: key 0 does not depend on it.
TEST_F(TransportMessage, KeyNumberZeroDoesNotHashTheStreamKey) {
    // Only the stream key differs, so key 0 staying equal while key 1 changes shows that key 0
    // does not depend on it.
    auto other = certificateOf(CertificateFields(), certificate_test::testStreamKey(99));
    EXPECT_EQ(derive(*other, 0, nullptr), derive(*certificate, 0, nullptr));
    EXPECT_NE(derive(*other, 1, nullptr), derive(*certificate, 1, nullptr));
}

// A certificate read from its file has tableSize 0, so only table[0] enters any key.
TEST_F(TransportMessage, OnlyTheFirstTableByteCounts) {
    CertificateFields changedElsewhere;
    // Every table byte except the first is flipped with 0x5a; keys 0, 500 and 999 must still match
    // the default certificate's.
    for (std::size_t i = 1; i < changedElsewhere.table.size(); ++i)
        changedElsewhere.table[i] ^= 0x5a;
    CertificateFields changedFirst;
    changedFirst.table[0] ^= 0x5a;
    auto elsewhere = certificateOf(changedElsewhere);
    auto first = certificateOf(changedFirst);
    for (uint32_t n : {0u, 500u, 999u}) {
        EXPECT_EQ(derive(*elsewhere, n, nullptr), derive(*certificate, n, nullptr));
        EXPECT_NE(derive(*first, n, nullptr), derive(*certificate, n, nullptr));
    }
}

TEST_F(TransportMessage, CreatedTimeEntersLittleEndian) {
    CertificateFields swapped;
    swapped.created = 0x0807060504030201;  // kCreated with its bytes reversed
    auto other = certificateOf(swapped);
    // The swapped value must change the key, and matching the test-side definition fixes the order
    // in which its bytes enter.
    EXPECT_NE(derive(*other, 3, nullptr), derive(*certificate, 3, nullptr));
    EXPECT_EQ(derive(*other, 3, nullptr), expectedMessageKey(parsedOf(swapped), kStreamKey, 3, {}));
}

TEST_F(TransportMessage, DerivationRefusesKeysItCannotMake) {
    // 1000 equals the count, so it is the first key number that is refused.
    expectFailure([&] { derive(*certificate, 1000, nullptr); }, -583, "Invalid key number");
    CertificateFields wide;
    wide.count = 10;
    wide.width = 65;
    // Ten keys of 65 bytes make a consistent 650-byte table, so only the width can cause the
    // failure.
    wide.table = pattern(650, 1);
    auto tooWide = certificateOf(wide);
    expectFailure([&] { derive(*tooWide, 0, nullptr); }, -3, "Invalid key size");
}

Bytes validMessage(KeyCertificate& c, uint32_t length) {
    // A fixed pattern seed of 4 lets tests compare decrypted output with pattern(length, 4).
    return encrypt(c, pattern(length, 4), nullptr);
}

// Decryption checks everything before it writes a byte.
TEST_F(TransportMessage, DecryptionFailuresWriteNothing) {
    Bytes keyNumberTooHigh = validMessage(*certificate, 16);
    // 1000 written big-endian, 0x03 then 0xe8, equals the count of 1000.
    keyNumberTooHigh[0] = 1000 >> 8;
    keyNumberTooHigh[1] = 1000 & 0xff;
    Bytes ivOf16 = validMessage(*certificate, 16);
    ivOf16[2] = 16;
    Bytes ivPastTheEnd = validMessage(*certificate, 0);
    // An empty plaintext gives a 12-byte message, and an IV of 9 would need 3 + 9 + 1 = 13 bytes.
    ivPastTheEnd[2] = 9;
    Bytes padTooLarge = validMessage(*certificate, 8);
    // An 8-byte plaintext decrypts to 8 bytes, so a pad count of 9 exceeds the output.
    padTooLarge.back() = 9;
    Bytes padOnEmpty = validMessage(*certificate, 0);
    padOnEmpty.back() = 1;

    const struct {
        const char* label;
        Bytes message;
        int code;
        const char* text;
    } cases[] = {
        {"no bytes", {}, -584, "too short"},
        {"three bytes", {0, 0, 8}, -584, "too short"},
        {"key number equal to the count", keyNumberTooHigh, -583, "Invalid key number"},
        {"IV length 16", ivOf16, -1001, "Invalid IV Size, need 8, got 16"},
        {"IV longer than the message", ivPastTheEnd, -584, "too short"},
        {"pad count above the output", padTooLarge, -585, "pad count 9"},
        {"pad count on an empty ciphertext", padOnEmpty, -585, "pad count 1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        RecordingWriter out;
        expectFailure(
            [&] {
                certificate->decrypt(k.message.data(), static_cast<uint32_t>(k.message.size()), &out,
                                     nullptr);
            },
            k.code, k.text);
        // Every failure must come before any write, so the writer receives no bytes and is never
        // finished.
        EXPECT_TRUE(out.bytes.empty());
        EXPECT_FALSE(out.finished);
    }
    // A pad count equal to the output drops all of it, and the certificate stays usable.
    Bytes padAll = validMessage(*certificate, 8);
    // A pad count of 8 on 8 output bytes is accepted and drops the whole output.
    padAll.back() = 8;
    EXPECT_TRUE(decrypt(*certificate, padAll, nullptr).empty());
    EXPECT_EQ(decrypt(*certificate, validMessage(*certificate, 20), nullptr), pattern(20, 4));
}

// A ciphertext that is not a whole number of blocks (encrypt never makes one) is
// completed with zero bytes after the keystream is removed.
TEST_F(TransportMessage, PartialLastBlockIsCompleted) {
    Bytes message = validMessage(*certificate, 16);
    // Removing four of the 16 ciphertext bytes, just before the pad byte, leaves 12; the output is
    // still 16 bytes, and only the first block is compared because the zero-completed second block
    // does not decrypt to the plaintext.
    message.erase(message.end() - 5, message.end() - 1);  // 12 ciphertext bytes left
    message.back() = 4;
    RecordingWriter out;
    EXPECT_EQ(certificate->decrypt(message.data(), static_cast<uint32_t>(message.size()), &out, nullptr), 4);
    EXPECT_EQ(out.bytes.size(), 16u);
    EXPECT_EQ(Bytes(out.bytes.begin(), out.bytes.begin() + 8), pattern(8, 4));
}

TEST(TransportMessageCertificate, UnusableCertificatesFail) {
    // Each case leaves out or breaks one part of the certificate and records the code and text
    // that encrypt and decrypt fail with.
    CertificateFields noKeys;
    noKeys.count = 0;
    noKeys.table = {};
    CertificateFields noMaster;
    noMaster.master = {};
    CertificateFields width16;
    width16.width = 16;
    width16.table = pattern(16000, 1);
    CertificateFields width65;
    width65.count = 10;
    width65.width = 65;
    width65.table = pattern(650, 1);

    const struct {
        const char* label;
        std::unique_ptr<KeyCertificate> certificate;
        int encryptCode;
        const char* encryptText;
        std::size_t writtenBeforeFailure;
        int decryptCode;
        const char* decryptText;
    } cases[] = {
        {"no keys (count 0)", certificateOf(noKeys), -586, "no keys", 0, -583, "Invalid key number"},
        {"no key table", std::make_unique<KeyCertificate>("unread", kStreamKey.data()), -586, "no key table",
         0, -586, "no key table"},
        {"no master block, no extra", certificateOf(noMaster), -587, "Empty transport keystream", 0, -587,
         "Empty transport keystream"},
        // The key spec refuses a width other than 24 after the header is out.
        {"width 16", certificateOf(width16), -3, "Invalid key size", 11, -3, "Invalid key size"},
        {"width above 64", certificateOf(width65), -3, "Invalid key size", 0, -3, "Invalid key size"},
    };
    // A valid message from a default certificate with its key number set to 0, which every case
    // except count 0 accepts; its first 8 bytes also serve as the plaintext to encrypt.
    Bytes header = validMessage(*certificateOf(CertificateFields()), 8);
    header[0] = header[1] = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        RecordingWriter encrypted;
        expectFailure([&] { k.certificate->encrypt(header.data(), 8, &encrypted, nullptr); }, k.encryptCode,
                      k.encryptText);
        // Only the width-16 case writes first: the 11 header bytes (key number, IV length, IV) go
        // out before the key spec refuses the width.
        EXPECT_EQ(encrypted.bytes.size(), k.writtenBeforeFailure);
        RecordingWriter decrypted;
        expectFailure(
            [&] {
                k.certificate->decrypt(header.data(), static_cast<uint32_t>(header.size()), &decrypted,
                                       nullptr);
            },
            k.decryptCode, k.decryptText);
        EXPECT_TRUE(decrypted.bytes.empty());
    }
}

// Without a master block the extra bytes alone make the keystream.
TEST(TransportMessageCertificate, ExtraBytesAloneMakeTheKeystream) {
    CertificateFields noMaster;
    noMaster.master = {};
    auto c = certificateOf(noMaster);
    // With no master block, the 3 extra bytes make a keystream that repeats over the 64-byte
    // plaintext.
    const Extra extra(bytesOf("xyz"));
    const Bytes plain = pattern(64, 2);
    EXPECT_EQ(decrypt(*c, encrypt(*c, plain, extra.get()), extra.get()), plain);
}

TEST_F(TransportMessage, FailedRandomDrawFailsTheMessage) {
    RecordingWriter out;
    {
        // While broken is alive, encryption, pickKey and writing a certificate each fail on their
        // random draw; leaving the block restores the generator, after which a round trip works.
        ScopedRandom broken = ScopedRandom::failing();
        expectFailure([&] { certificate->encrypt(pattern(8, 1).data(), 8, &out, nullptr); }, -588,
                      "Random bytes could not be produced");
        unsigned char key[corvane::kMessageKeyBufferSize];
        expectFailure([&] { certificate->pickKey(key, nullptr); }, -588,
                      "Random bytes could not be produced");
        KeyCertificate description("no randomness", kStreamKey.data());
        RecordingWriter file;
        expectFailure([&] { description.write(&file); }, -588, "Random bytes could not be produced");
    }
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(decrypt(*certificate, encrypt(*certificate, pattern(8, 1), nullptr), nullptr), pattern(8, 1));
}

// The key number is the remainder of 32 random bits, drawn only among the first
// 65,536 keys: the ones a 16-bit key number can name.
TEST(TransportMessageCertificate, KeyNumberFitsItsField) {
    CertificateFields many;
    // 70000 keys is more than the 65,536 that a 16-bit key number can name.
    many.count = 70000;
    many.table = pattern(70000u * 24, 3);
    auto c = certificateOf(many);
    const Bytes plain = pattern(30, 5);
    Bytes message;
    {
        // With every random byte 0xff, the 32 drawn bits are 0xffffffff.
        ScopedRandom allOnes = ScopedRandom::constant(0xff);
        message = encrypt(*c, plain, nullptr);
    }
    EXPECT_EQ(message[0] << 8 | message[1], 0xffff);  // 0xffffffff mod 65,536
    EXPECT_EQ(decrypt(*c, message, nullptr), plain);

    auto thousand = certificateOf(CertificateFields());
    ScopedRandom allOnes = ScopedRandom::constant(0xff);
    unsigned char key[corvane::kMessageKeyBufferSize];
    // With 1000 keys the same draw gives 4294967295 mod 1000 = 295, returned as the key number.
    EXPECT_EQ(thousand->pickKey(key, nullptr), 0xffffffffu % 1000);
}

TEST_F(TransportMessage, CallersBuffers) {
    const Bytes plain = pattern(21, 8);
    unsigned char message[64];
    // 21 bytes pad to 24, so the message is 12 + 24 = 36 bytes, which fits in 64.
    const int messageLength =
        certificate->encryptToBuffer(plain.data(), 21, message, sizeof message, nullptr);
    ASSERT_EQ(messageLength, 36);
    unsigned char back[32];
    // The return value is the plaintext length without pad, 21, even though 24 bytes are decrypted
    // into the 32-byte buffer.
    EXPECT_EQ(certificate->decryptToBuffer(message, 36, back, sizeof back, nullptr), 21);
    EXPECT_EQ(Bytes(back, back + 21), plain);

    unsigned char small[16];
    // 16 bytes hold neither the 36-byte message nor the 24 padded plaintext bytes, so both
    // directions fail.
    expectFailure([&] { certificate->encryptToBuffer(plain.data(), 21, small, sizeof small, nullptr); }, -101,
                  "Buffer overflow");
    expectFailure([&] { certificate->decryptToBuffer(message, 36, small, sizeof small, nullptr); }, -101,
                  "Buffer overflow");
    // The shared cipher context is fine after a failure part way.
    EXPECT_EQ(decrypt(*certificate, encrypt(*certificate, plain, nullptr), nullptr), plain);
}

// Many threads on one certificate: each call runs whole before the next re-keys
// the shared cipher context.
TEST_F(TransportMessage, ConcurrentCallsOnOneCertificate) {
    // Eight threads of 150 rounds make 1200 round trips on one certificate, with plaintexts of 1
    // to 300 bytes and 0 to 4 extra bytes.
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Lengths vary per thread and round; thread 1, round 0 uses 1 + 37 = 38 bytes.
                const Bytes plain = pattern(static_cast<std::size_t>(1 + (t * 37 + i) % 300), t + i);
                const Bytes extraBytes = pattern(static_cast<std::size_t>(i % 5), t);
                const Extra extra(extraBytes);
                // Exceptions are counted instead of leaving the thread, so one bad call shows up
                // as a failure rather than ending the process.
                try {
                    if (decrypt(*certificate, encrypt(*certificate, plain, extra.get()), extra.get()) !=
                        plain)
                        ++failures;
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
