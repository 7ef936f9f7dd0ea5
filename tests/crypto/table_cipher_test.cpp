/*
 * Checks TableCipher, which selects a key from a table by number and wraps AES-256-CBC ciphertext
 * in a container. expectedTableKey and expectedIv rebuild key and IV derivation with a reference
 * SHA-512. The container header is read by hand: 5 magic bytes, a big-endian key number in bytes
 * 5–6, the pad count in byte 7 and a big-endian ciphertext length in bytes 8–11. Tests compare
 * derived keys, encrypt through g_tableCipher and decrypt with EVP, and damage containers to show
 * decrypt refuses them before touching its output buffer.
 */
#include "crypto/table_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher_test_support.h"
#include "crypto/cipher_key_record.h"
#include "crypto/key_material.h"
#include "sha512_reference.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::pattern;
using testing::sha512Of;
using testing::thrownBy;

constexpr uint32_t kCount = keys::kContainerKeyCount;
constexpr uint32_t kKeySize = keys::kContainerKeySize;

// Least significant byte first; 258 becomes 02 01 00 00.
Bytes littleEndian(uint32_t n) {
    return {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
            static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
}

// Key i occupies bytes i * kKeySize up to (i + 1) * kKeySize of the table.
Bytes tableKey(const unsigned char* table, uint32_t i) {
    return Bytes(table + i * kKeySize, table + (i + 1) * kKeySize);
}

// The key of number n, computed independently: SHA-512 over n (little-endian)
// n + 1 times, key n, the 4-byte groups of n, key n and its mirror, and the
// mirror; even numbers take the digest's head, odd ones every other byte.
Bytes expectedTableKey(const unsigned char* table, uint32_t n) {
    const Bytes own = tableKey(table, n);
    // The mirror of n is key kCount - n - 1; with the count of 5000 these tests assume, key 0
    // mirrors 4999.
    const Bytes mirror = tableKey(table, kCount - n - 1);
    Bytes input;
    // n + 1 copies; for n = 2 that is 02 00 00 00 three times.
    for (uint32_t i = 0; i <= n; ++i) {
        const Bytes le = littleEndian(n);
        input.insert(input.end(), le.begin(), le.end());
    }
    input.insert(input.end(), own.begin(), own.end());
    // For each 4-byte group, n comes first, then that group of its own key, then the same group of
    // the mirror.
    for (uint32_t k = 0; k < kKeySize; k += 4) {
        const Bytes le = littleEndian(n);
        input.insert(input.end(), le.begin(), le.end());
        input.insert(input.end(), own.begin() + k, own.begin() + k + 4);
        input.insert(input.end(), mirror.begin() + k, mirror.begin() + k + 4);
    }
    input.insert(input.end(), mirror.begin(), mirror.end());
    return testing::strided(sha512Of({input}), kKeySize, (n & 1) + 1);
}

// The container IV, computed independently: the head of SHA-512 over
// (IV salt, source) repeated once per source byte.
Bytes expectedIv(const Bytes& source) {
    const Bytes salt(keys::ivSalt(), keys::ivSalt() + keys::kIvSaltSize);
    const Bytes digest = sha512Of({salt, source}, static_cast<int>(source.size()));
    // The IV is the first 16 digest bytes, one AES block.
    return Bytes(digest.begin(), digest.begin() + 16);
}

Bytes derivedKey(const TableCipher& cipher, uint32_t n) {
    // deriveKey is given a buffer of kTableKeyBufferSize bytes, and only the first kKeySize take
    // part in the comparison.
    Bytes key(kTableKeyBufferSize);
    cipher.deriveKey(n, key.data());
    key.resize(kKeySize);
    return key;
}

Bytes contents(const OSTKIT::ByteBuffer& buffer) {
    return Bytes(buffer.data(), buffer.data() + buffer.length());
}

Bytes encryptContainer(const Bytes& plaintext, const Bytes& ivSource) {
    OSTKIT::ByteBuffer out(64);
    g_tableCipher.encrypt(plaintext.data(), static_cast<int>(plaintext.size()), ivSource.data(),
                          static_cast<int>(ivSource.size()), &out);
    return contents(out);
}

Bytes decryptContainer(const Bytes& container, const Bytes& ivSource) {
    OSTKIT::ByteBuffer out(64);
    g_tableCipher.decrypt(container.data(), static_cast<int>(container.size()), ivSource.data(),
                          static_cast<int>(ivSource.size()), &out);
    return contents(out);
}

uint32_t keyNumberOf(const Bytes& container) {
    // Key number, big-endian in bytes 5 and 6.
    return static_cast<uint32_t>(container[5] << 8 | container[6]);
}

uint32_t cipherLengthOf(const Bytes& container) {
    // Ciphertext length, big-endian in bytes 8 to 11.
    return static_cast<uint32_t>(container[8]) << 24 | container[9] << 16 | container[10] << 8 |
           container[11];
}

TEST(TableCipherKey, MatchesTheIndependentDerivation) {
    // Even and odd numbers, the ends of the table and the pair in its middle.
    for (uint32_t n : {0u, 1u, 2u, 2499u, 2500u, 4998u, 4999u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(expectedTableKey(keys::containerKeyTable(), n), derivedKey(g_tableCipher, n));
    }
}

TEST(TableCipherKey, TakesItsMirrorKeyAndNoOther) {
    struct Case {
        uint32_t n;
        uint32_t mirror;
    };
    for (const Case c : {Case{0, 4999}, Case{4999, 0}, Case{2499, 2500}, Case{2500, 2499}, Case{1, 4998}}) {
        SCOPED_TRACE(c.n);
        // A private copy of the table, so damage stays out of the embedded one. The cipher keeps
        // reading it, since a change after construction alters the derived key.
        Bytes table(keys::containerKeyTable(), keys::containerKeyTable() + keys::kContainerKeyTableSize);
        const TableCipher cipher(4, table.data(), kKeySize, kCount);
        const Bytes original = derivedKey(cipher, c.n);
        // A key that is neither n nor its mirror does not take part.
        const uint32_t bystander = (c.n + 7) % kCount;
        table[bystander * kKeySize] ^= 0xFF;
        EXPECT_EQ(original, derivedKey(cipher, c.n));
        // Flipping one bit in the mirror's last byte must change the key, so every byte of the
        // mirror counts.
        table[c.mirror * kKeySize + kKeySize - 1] ^= 0x01;
        EXPECT_NE(original, derivedKey(cipher, c.n));
    }
}

TEST(TableCipherKey, RefusesNumbersAtOrAboveTheCount) {
    for (uint32_t n : {5000u, 65535u}) {
        auto* e = thrownBy([&] { derivedKey(g_tableCipher, n); });
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(0, e->getCode());
        EXPECT_EQ("Invalid key number: " + std::to_string(n), e->getMessage());
    }
}

TEST(TableCipherKey, AKeySizeThatDoesNotFitTheCipherFailsBeforeAnythingIsWritten) {
    // Cipher 4 takes 32-byte keys, as the spec later built with 32 shows, so a 16-byte key size
    // must throw InvalidKeySizeException.
    const TableCipher wrongSize(4, keys::containerKeyTable(), 16, kCount);
    OSTKIT::ByteBuffer out(64);
    const Bytes data = pattern(20, 3);
    const Bytes source = pattern(8, 1);
    EXPECT_NE(nullptr, thrownBy<OSTKIT::InvalidKeySizeException>(
                           [&] { wrongSize.encrypt(data.data(), 20, source.data(), 8, &out); }));
    // The size check runs before any output, so out stays empty.
    EXPECT_EQ(0u, out.length());
}

struct SizeCase {
    uint32_t plaintext;
    uint32_t container;
    uint32_t padCount;
};

class ContainerSizes : public ::testing::TestWithParam<SizeCase> {};

// A container is a 12-byte header plus the plaintext rounded up to 16 with zero bytes. For 17
// bytes that is 32 + 12 = 44 with pad 15; for 100, 112 + 12 = 124 with pad 12; for 0, just the
// header.
TEST_P(ContainerSizes, HoldTheAes256CbcCiphertextOfThePaddedPlaintext) {
    const SizeCase c = GetParam();
    const Bytes plaintext = pattern(c.plaintext, 0x41);
    const Bytes source = pattern(11, 0x90);
    const Bytes container = encryptContainer(plaintext, source);

    ASSERT_EQ(c.container, container.size());
    EXPECT_EQ(Bytes(containerMagic, containerMagic + 5), Bytes(container.begin(), container.begin() + 5));
    const uint32_t n = keyNumberOf(container);
    EXPECT_LT(n, kCount);
    EXPECT_EQ(c.padCount, container[7]);
    EXPECT_EQ(c.container - kContainerHeaderSize, cipherLengthOf(container));

    // The ciphertext is AES-256-CBC, padding off, under the key of n and the
    // IV of the source, of the plaintext completed with zero bytes.
    const Bytes key = expectedTableKey(keys::containerKeyTable(), n);
    const Bytes iv = expectedIv(source);
    KeySpec spec{};
    spec.set(4, key.data(), 32, iv.data(), 16);
    const Bytes ciphertext(container.begin() + kContainerHeaderSize, container.end());
    Bytes padded = plaintext;
    padded.resize(plaintext.size() + c.padCount, 0);
    // Decrypting with padding off exposes the zero pad bytes that decrypt later drops.
    EXPECT_EQ(padded, testing::evpCrypt("aes-256-cbc", spec, ciphertext, false));

    EXPECT_EQ(plaintext, decryptContainer(container, source));
}

INSTANTIATE_TEST_SUITE_P(Plaintexts, ContainerSizes,
                         ::testing::Values(SizeCase{0, 12, 0}, SizeCase{1, 28, 15}, SizeCase{16, 28, 0},
                                           SizeCase{17, 44, 15}, SizeCase{100, 124, 12}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             // Names each instance after its plaintext length, such as bytes_17.
                             return "bytes_" + std::to_string(info.param.plaintext);
                         });

// In CBC, the IV enters only the first block; later blocks are chained to the previous ciphertext,
// so the wrong IV corrupts just 16 bytes.
TEST(Container, AnotherIvSourceChangesOnlyTheFirstBlock) {
    const Bytes plaintext = pattern(48, 5);
    const Bytes container = encryptContainer(plaintext, pattern(16, 1));
    const Bytes other = decryptContainer(container, pattern(16, 2));
    ASSERT_EQ(plaintext.size(), other.size());
    EXPECT_NE(Bytes(plaintext.begin(), plaintext.begin() + 16), Bytes(other.begin(), other.begin() + 16));
    EXPECT_EQ(Bytes(plaintext.begin() + 16, plaintext.end()), Bytes(other.begin() + 16, other.end()));
}

TEST(Container, BytesAfterTheCiphertextAreIgnored) {
    const Bytes plaintext = pattern(20, 9);
    const Bytes source = pattern(3, 4);
    Bytes container = encryptContainer(plaintext, source);
    // Decrypt reads only as many bytes as the header's ciphertext length, so the three trailing
    // bytes are never read.
    container.insert(container.end(), {1, 2, 3});
    EXPECT_EQ(plaintext, decryptContainer(container, source));
}

// CBC needs a 16-byte IV derived from a source, and an absent source counts as size 0.
TEST(Container, ACbcCipherWithoutIvSourceIsRefused) {
    OSTKIT::ByteBuffer out(64);
    const Bytes data = pattern(5, 1);
    auto* e = thrownBy<OSTKIT::InvalidIVSizeException>(
        [&] { g_tableCipher.encrypt(data.data(), 5, nullptr, 0, &out); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Invalid IV Size, need 16, got 0", e->getMessage());
}

// Damaged containers fail before anything is decrypted: out keeps exactly what it held.
struct DamageCase {
    const char* name;
    Bytes (*damage)(Bytes container);
    int code;
    std::string message;
    // True where the failure must be an EOFException rather than a plain error.
    bool endOfData = false;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedContainer : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedContainer, FailsAndDecryptsNothing) {
    const Bytes source = pattern(16, 7);
    const Bytes container = GetParam().damage(encryptContainer(pattern(40, 1), source));
    OSTKIT::ByteBuffer out(64);
    const Bytes before = pattern(9, 0xC0);
    // out already holds 9 bytes, and a refused container must leave exactly these.
    out.write(before.data(), static_cast<uint32_t>(before.size()));

    auto* e = thrownBy([&] {
        g_tableCipher.decrypt(container.data(), static_cast<int>(container.size()), source.data(), 16, &out);
    });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(GetParam().code, e->getCode());
    EXPECT_EQ(GetParam().message, e->getMessage());
    EXPECT_EQ(GetParam().endOfData, dynamic_cast<OSTKIT::EOFException*>(e) != nullptr);
    EXPECT_EQ(before, contents(out));
}

Bytes withKeyNumber(Bytes container, uint32_t n) {
    container[5] = static_cast<unsigned char>(n >> 8);
    container[6] = static_cast<unsigned char>(n);
    return container;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedContainer,
    ::testing::Values(DamageCase{"FourBytes", [](Bytes c) { return Bytes(c.begin(), c.begin() + 4); }, -998,
                                 "Invalid Magic"},
                      DamageCase{"OtherMagic",
                                 [](Bytes c) {
                                     // Any first byte other than the magic's fails the magic
                                     // check.
                                     c[0] = 0x53;
                                     return c;
                                 },
                                 -998, "Invalid Magic"},
                      DamageCase{"HeaderCutShort", [](Bytes c) { return Bytes(c.begin(), c.begin() + 9); }, 0,
                                 "EOF", true},
                      DamageCase{"CiphertextLongerThanTheInput",
                                 [](Bytes c) {
                                     // A 40-byte plaintext gives 48 bytes of ciphertext; adding 16
                                     // to the low length byte claims 64.
                                     c[11] = static_cast<unsigned char>(c[11] + 16);
                                     return c;
                                 },
                                 0, "Invalid ciphertext length: 64, the container holds 48 bytes"},
                      DamageCase{"KeyNumber5000", [](Bytes c) { return withKeyNumber(c, 5000); }, 0,
                                 "Invalid key number: 5000"},
                      DamageCase{"KeyNumberFFFF", [](Bytes c) { return withKeyNumber(c, 65535); }, 0,
                                 "Invalid key number: 65535"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Pad count 20 exceeds the 16 decrypted bytes. All 16 are kept rather than cutting into the 32
// bytes out already held.
TEST(Container, APadCountBeyondTheDecryptedBytesKeepsThemAll) {
    const Bytes plaintext = pattern(16, 0x30);
    const Bytes source = pattern(4, 2);
    Bytes container = encryptContainer(plaintext, source);
    ASSERT_EQ(0, container[7]);
    container[7] = 20;
    // Bytes that out held before the call are never taken as padding.
    OSTKIT::ByteBuffer out(64);
    const Bytes before = pattern(32, 0xA0);
    out.write(before.data(), 32);
    g_tableCipher.decrypt(container.data(), static_cast<int>(container.size()), source.data(), 4, &out);
    Bytes expected = before;
    expected.insert(expected.end(), plaintext.begin(), plaintext.end());
    EXPECT_EQ(expected, contents(out));
}

TEST(Container, IsRecognisedOnlyWithAWholeHeader) {
    Bytes header(containerMagic, containerMagic + 5);
    header.resize(12, 0);
    // A 12-byte header with the right magic is recognised; one byte short is not, and neither is a
    // changed fifth magic byte.
    EXPECT_TRUE(TableCipher::isContainer(header.data(), 12));
    EXPECT_FALSE(TableCipher::isContainer(header.data(), 11));
    header[4] = 0;
    EXPECT_FALSE(TableCipher::isContainer(header.data(), 12));
    // A null pointer with length 0 is refused rather than read.
    EXPECT_FALSE(TableCipher::isContainer(nullptr, 0));
}

TEST(Container, HeaderTellsThePlaintextLengthOnlyForWholeBlocksWithoutPadding) {
    // magic, key number 7, pad count, ciphertext length; then the container's total length.
    auto header = [](unsigned char padCount, uint32_t cipherLength) {
        Bytes bytes(containerMagic, containerMagic + 5);
        const Bytes rest = {0,
                            7,
                            padCount,
                            static_cast<unsigned char>(cipherLength >> 24),
                            static_cast<unsigned char>(cipherLength >> 16),
                            static_cast<unsigned char>(cipherLength >> 8),
                            static_cast<unsigned char>(cipherLength)};
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes header;
        uint32_t containerLength;
        int64_t expected;
    };
    Bytes otherMagic = header(0, 32);
    otherMagic[4] = 0x1B;
    // A length is given only when pad is 0, the length is a multiple of 16 and the header plus
    // ciphertext fits. Header(0, 32) in 43 bytes needs 44, so it gives -1.
    const Case cases[] = {
        {"whole blocks", header(0, 32), 44, 32},
        {"bytes after the ciphertext", header(0, 32), 50, 32},
        {"empty ciphertext", header(0, 0), 12, 0},
        {"pad bytes to drop", header(15, 32), 44, -1},
        {"a partial block", header(0, 20), 32, -1},
        {"more ciphertext than the container holds", header(0, 32), 43, -1},
        {"shorter than a header", header(0, 0), 11, -1},
        {"another magic", otherMagic, 44, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, g_tableCipher.wholeBlockPlaintextLength(c.header.data(), c.containerLength));
    }
    // What a real container of whole blocks announces is what decrypt appends.
    const Bytes plaintext = pattern(64, 3);
    const Bytes source = {1, 2, 3, 4};
    OSTKIT::ByteBuffer container;
    g_tableCipher.encrypt(plaintext.data(), 64, source.data(), 4, &container);
    // A 64-byte plaintext needs no padding, so the header announces all 64 bytes.
    EXPECT_EQ(64, g_tableCipher.wholeBlockPlaintextLength(container.data(), container.length()));
}

}  // namespace
}  // namespace corvane
