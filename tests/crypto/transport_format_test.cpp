// The transport message format checked from outside: messages made once with the
// development key set and stored here decrypt to their stored plaintext, and fresh
// messages decode field by field with SHA-512 and des-ede3-cbc called straight
// through EVP.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "certificate_test_support.h"
#include "crypto/key_certificate.h"
#include "crypto/key_material.h"
#include "support/byte_buffer.h"

namespace {

using certificate_test::Bytes;
using certificate_test::bytesOf;
using certificate_test::CertificateFile;
using certificate_test::expectedMessageKey;
using certificate_test::fromHex;
using certificate_test::ParsedCertificate;
using certificate_test::pattern;
using certificate_test::readFile;
using corvane::KeyCertificate;
using OSTKIT::ByteSpan;

// SetUp reads certificate-stream.key and certificate.bin from this directory, so the golden
// vectors only match while these two files stay as they were.
const std::string kDevSet = std::string(CORVANE_TEST_DATA_DIR) + "/../../../resources/keys/dev";

// One golden case: plain is compared with the library's output after its pad bytes are cut, and
// extra is passed as the caller's extra bytes both to the library and to the independent decoder.
struct Vector {
    Bytes plain;
    Bytes extra;
    Bytes message;
};

// Lines of "plaintext extra message" in hex, "-" for none; '#' starts a comment.
std::vector<Vector> goldenVectors() {
    // If the file cannot be opened, getline fails at once and the result is empty;
    // GoldenMessagesDecrypt then stops on its size check instead of passing with nothing checked.
    std::ifstream in(std::string(CORVANE_TEST_DATA_DIR) + "/transport_vectors.txt");
    std::vector<Vector> vectors;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string plain, extra, message;
        // Fields are separated by whitespace; a line with fewer than three leaves the missing
        // strings empty.
        fields >> plain >> extra >> message;
        vectors.push_back({fromHex(plain), fromHex(extra), fromHex(message)});
    }
    return vectors;
}

// The span is owned by the caller, so the returned pointer stays valid for the call it is passed
// to; an empty vector gives null, so the library sees no extra bytes rather than a zero-length
// span.
const ByteSpan* spanOf(const Bytes& extra, ByteSpan& span) {
    span = {extra.data(), static_cast<uint32_t>(extra.size())};
    return extra.empty() ? nullptr : &span;
}

// The library writes the padded plaintext and returns how many trailing bytes are pad; for a
// 13-byte plaintext it writes 16 bytes, returns 3, and 13 bytes come back here.
Bytes decrypt(KeyCertificate& c, const Bytes& message, const Bytes& extra) {
    ByteSpan span;
    OSTKIT::ByteBuffer out(0);
    const int padCount =
        c.decrypt(message.data(), static_cast<uint32_t>(message.size()), &out, spanOf(extra, span));
    return Bytes(out.data(), out.data() + out.length() - padCount);
}

Bytes encrypt(KeyCertificate& c, const Bytes& plain, const Bytes& extra) {
    ByteSpan span;
    OSTKIT::ByteBuffer out(0);
    c.encrypt(plain.data(), static_cast<uint32_t>(plain.size()), &out, spanOf(extra, span));
    return Bytes(out.data(), out.data() + out.length());
}

// Decodes a message from its definition alone and returns plaintext + pad bytes.
Bytes decodeIndependently(const Bytes& message, const ParsedCertificate& c, const Bytes& streamKey,
                          const Bytes& extra, unsigned* padCount) {
    // Message layout: key number in two big-endian bytes, one IV length byte (8), the IV at
    // offsets 3 to 10, the ciphertext, and a final pad count byte; bytes 0x01 0x2c name key 300,
    // and a 12-byte message has no ciphertext.
    const uint32_t n = static_cast<uint32_t>(message[0] << 8 | message[1]);
    EXPECT_LT(n, c.count);
    EXPECT_EQ(message[2], 8);
    const Bytes iv(message.begin() + 3, message.begin() + 11);
    Bytes ciphertext(message.begin() + 11, message.end() - 1);
    EXPECT_EQ(ciphertext.size() % 8, 0u);
    *padCount = message.back();
    EXPECT_LE(*padCount, 7u);
    // The keystream is the extra bytes followed by the master block, reused from its start
    // whenever the ciphertext is longer; subtracting each byte mod 256 undoes the addition made on
    // encryption.
    Bytes keystream = extra;
    keystream.insert(keystream.end(), c.master.begin(), c.master.end());
    for (std::size_t k = 0; k < ciphertext.size(); ++k)
        ciphertext[k] = static_cast<unsigned char>(ciphertext[k] - keystream[k % keystream.size()]);
    // The de-streamed ciphertext, the IV and the key derived for key number n go to the test-side
    // triple-DES; the pad bytes are left on so the caller can check they are zero.
    return certificate_test::tripleDes(expectedMessageKey(c, streamKey, n, extra), iv, ciphertext, false);
}

// Loads the same development files twice, into the KeyCertificate under test and into the
// test-side parser, so each test can set the library against an independent reading.
class DevelopmentSet : public ::testing::Test {
  protected:
    void SetUp() override {
        streamKey = readFile(kDevSet + "/certificate-stream.key");
        file = readFile(kDevSet + "/certificate.bin");
        certificate = std::make_unique<KeyCertificate>(file.data(), static_cast<uint32_t>(file.size()),
                                                       streamKey.data());
        parsed = certificate_test::parseCertificate(file, streamKey);
    }

    Bytes streamKey;
    Bytes file;
    std::unique_ptr<KeyCertificate> certificate;
    ParsedCertificate parsed;
};

TEST_F(DevelopmentSet, CertificateHasTheWritersShape) {
    EXPECT_EQ(parsed.tags, (Bytes{0, 1, 2, 3, 20}));
    EXPECT_EQ(certificate->count(), 1000u);
    EXPECT_EQ(certificate->width(), 24u);
    EXPECT_EQ(certificate->masterLength(), 256u);
    EXPECT_EQ(certificate->tableSize(), 0u);
    EXPECT_EQ(certificate->created(), parsed.created);
}

TEST_F(DevelopmentSet, GoldenMessagesDecrypt) {
    const std::vector<Vector> vectors = goldenVectors();
    // At least eight vectors must be present, so a missing or truncated vector file cannot pass.
    ASSERT_GE(vectors.size(), 8u);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(certificate_test::toHex(v.message));
        EXPECT_EQ(decrypt(*certificate, v.message, v.extra), v.plain);
        unsigned padCount = 0;
        Bytes decoded = decodeIndependently(v.message, parsed, streamKey, v.extra, &padCount);
        ASSERT_GE(decoded.size(), padCount);
        // Pad bytes must be zero, which ties the pad count byte to the padding that encryption
        // actually added.
        EXPECT_EQ(Bytes(decoded.end() - padCount, decoded.end()), Bytes(padCount, 0));
        decoded.resize(decoded.size() - padCount);
        EXPECT_EQ(decoded, v.plain);
    }
}

TEST_F(DevelopmentSet, FreshMessagesDecodeWithEvp) {
    const struct {
        std::size_t length;
        Bytes extra;
    } cases[] = {{0, {}},   {1, {}}, {8, bytesOf("e")}, {13, {}}, {300, bytesOf("longer extra bytes")},
                 {5000, {}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.length);
        const Bytes plain = pattern(k.length, 21);
        const Bytes message = encrypt(*certificate, plain, k.extra);
        unsigned padCount = 0;
        Bytes expected = plain;
        // Encryption pads with zeros up to the next multiple of 8: 13 becomes 16, 0 stays 0, and 8
        // and 5000 stay as they are.
        expected.resize((plain.size() + 7) / 8 * 8, 0);
        EXPECT_EQ(decodeIndependently(message, parsed, streamKey, k.extra, &padCount), expected);
        EXPECT_EQ(padCount, expected.size() - plain.size());
    }
}

// A keystream shorter than the ciphertext starts again from its first byte.
TEST(TransportFormat, ShortKeystreamRepeats) {
    const Bytes streamKey = certificate_test::testStreamKey(3);
    // A 5-byte master and the 3 extra bytes make an 8-byte keystream, while 100 plaintext bytes
    // pad to 104 ciphertext bytes, so the keystream is used 13 times; the table holds 4 keys of 24
    // bytes in 96 bytes.
    const Bytes file = CertificateFile()
                           .magic()
                           .created(-7)
                           .master(pattern(5, 1))
                           .table(4, 24, pattern(96, 2))
                           .end()
                           .shifted(streamKey);
    KeyCertificate c(file.data(), static_cast<uint32_t>(file.size()), streamKey.data());
    const ParsedCertificate parsed = certificate_test::parseCertificate(file, streamKey);
    const Bytes extra = bytesOf("abc");
    const Bytes plain = pattern(100, 6);
    const Bytes message = encrypt(c, plain, extra);
    unsigned padCount = 0;
    Bytes decoded = decodeIndependently(message, parsed, streamKey, extra, &padCount);
    // Cutting back to 100 bytes drops the 4 pad bytes added to reach 104.
    decoded.resize(plain.size());
    EXPECT_EQ(decoded, plain);
}

// When the build embeds the development set, the start-up certificate is that set's.
TEST_F(DevelopmentSet, StartupCertificateOfTheConfiguredSet) {
    // The golden vectors only hold for the development set, so the test compares the embedded key
    // and file with the ones SetUp read and skips when either differs.
    const Bytes configuredKey(
        corvane::keys::certificateStreamKey(),
        corvane::keys::certificateStreamKey() + corvane::keys::kCertificateStreamKeySize);
    const Bytes configuredFile(corvane::keys::keyCertificateFile(),
                               corvane::keys::keyCertificateFile() + corvane::keys::keyCertificateFileSize());
    if (configuredKey != streamKey || configuredFile != file)
        GTEST_SKIP() << "the build embeds another key set";
    for (const Vector& v : goldenVectors())
        EXPECT_EQ(decrypt(corvane::g_keyCertificate, v.message, v.extra), v.plain);
}

}  // namespace
