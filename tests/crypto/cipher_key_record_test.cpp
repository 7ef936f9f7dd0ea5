/*
 * Checks KeySpec::set, deriveIV, deriveIVWithSalt and KeySpec::deriveIV against an independent
 * reference. The reference is SHA-512 over the salt and the source, repeated once for each source
 * byte, cut to the cipher's IV size. set must check the cipher before the key size. It keeps a
 * null IV's length at 0 and stores an IV longer than the field with its full length. The deriveIV
 * tests also cover ECB ciphers having no IV, too little room for the output, unknown ids,
 * repeatability, and the effect of the salt.
 */
#include "crypto/cipher_key_record.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>

#include "crypto/key_material.h"
#include "tests/crypto/cipher_test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::kAllCiphers;
using testing::pattern;
using testing::thrownBy;

// SHA-512 of (salt, source) repeated source.size() times, computed independently.
Bytes referenceDigest(const Bytes& salt, const Bytes& source) {
    // For a 3-byte source the input is salt|source|salt|source|salt|source. An empty source hashes
    // nothing, salt included.
    Bytes input;
    for (size_t i = 0; i < source.size(); ++i) {
        input.insert(input.end(), salt.begin(), salt.end());
        input.insert(input.end(), source.begin(), source.end());
    }
    Bytes digest(64);
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha512(), nullptr));
    return digest;
}

Bytes configuredSalt() {
    return Bytes(keys::ivSalt(), keys::ivSalt() + keys::kIvSaltSize);
}

TEST(KeySpecSet, StoresKeyAndIv) {
    Bytes key = pattern(24, 1);
    Bytes iv = pattern(8, 50);
    KeySpec spec;
    // set returns the spec itself, so calls can be chained.
    KeySpec& result = spec.set(1, key.data(), 24, iv.data(), 8);
    EXPECT_EQ(&spec, &result);
    EXPECT_EQ(1, spec.cipherId);
    EXPECT_EQ(24, spec.keyLen);
    EXPECT_EQ(0, std::memcmp(key.data(), spec.key, 24));
    EXPECT_EQ(8, spec.ivLen);
    EXPECT_EQ(0, std::memcmp(iv.data(), spec.iv, 8));
}

TEST(KeySpecSet, RefusesUnknownCipherBeforeWrongKeyLength) {
    Bytes key = pattern(128, 1);
    struct Case {
        int id;
        uint8_t keyLen;
        bool cipherError;
    };
    // Ids 7, 0 and -1 are unknown and fail as invalid ciphers whatever the key length. Known ids
    // with a wrong key length fail as invalid key sizes. Both kinds use code -3.
    const Case cases[] = {
        {7, 24, true},  {7, 3, true},   {0, 16, true},  {-1, 16, true},
        {1, 16, false}, {2, 24, false}, {4, 16, false}, {5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "id " << c.id << " keyLen " << int(c.keyLen));
        KeySpec spec;
        // A null IV of length 0 leaves the cipher and key checks as the only possible failures.
        auto* e = thrownBy([&] { spec.set(c.id, key.data(), c.keyLen, nullptr, 0); });
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(-3, e->getCode());
        if (c.cipherError) {
            EXPECT_NE(nullptr, dynamic_cast<OSTKIT::InvalidCipherException*>(e));
            EXPECT_STREQ("Invalid cipher", e->getMessage());
        } else {
            EXPECT_NE(nullptr, dynamic_cast<OSTKIT::InvalidKeySizeException*>(e));
            EXPECT_STREQ("Invalid key size", e->getMessage());
        }
    }
}

TEST(KeySpecSet, NullIvGivesLengthZeroAndKeepsTheField) {
    Bytes key = pattern(24, 1);
    KeySpec spec;
    std::memset(spec.iv, 0xAB, sizeof spec.iv);
    // The IV pointer is null although 8 is passed as its length. The length becomes 0, and the
    // 0xAB fill shows the field is not written.
    spec.set(1, key.data(), 24, nullptr, 8);
    EXPECT_EQ(0, spec.ivLen);
    EXPECT_EQ(0xAB, spec.iv[0]);
    EXPECT_EQ(0xAB, spec.iv[63]);
}

TEST(KeySpecSet, LongIvIsCutToTheFieldButItsLengthKept) {
    Bytes key = pattern(16, 1);
    Bytes iv = pattern(200, 9);
    KeySpec spec;
    spec.set(2, key.data(), 16, iv.data(), 200);
    EXPECT_EQ(200, spec.ivLen);
    // Only kCipherIvCapacity bytes are copied, yet ivLen keeps the 200 that was asked for.
    EXPECT_EQ(0, std::memcmp(iv.data(), spec.iv, kCipherIvCapacity));
}

TEST(DeriveIV, MatchesTheDigestOfSaltAndSourceRepeated) {
    const Bytes salt = configuredSalt();
    for (size_t sourceLen : {1u, 2u, 5u, 33u}) {
        Bytes source = pattern(sourceLen, 11);
        Bytes digest = referenceDigest(salt, source);
        for (const auto& cipher : kAllCiphers) {
            SCOPED_TRACE(::testing::Message() << cipher.name << " source " << sourceLen);
            Bytes out(64, 0xEE);
            // The return value is the cipher's IV size, and only that many bytes are written. The
            // 0xEE after them must survive, including at out[0] for ciphers with no IV.
            int n = deriveIV(cipher.id, source.data(), static_cast<uint32_t>(sourceLen), out.data(), 64);
            ASSERT_EQ(static_cast<int>(cipher.ivSize), n);
            EXPECT_EQ(Bytes(digest.begin(), digest.begin() + n), Bytes(out.begin(), out.begin() + n));
            EXPECT_EQ(0xEE, out[n]);  // nothing beyond the IV
        }
    }
}

TEST(DeriveIV, EmptySourceHashesNothing) {
    Bytes out(16);
    // Id 4 gives a 16-byte IV. Since the salt is repeated once per source byte, an empty source
    // hashes the empty input, whatever the salt.
    ASSERT_EQ(16, deriveIV(4, nullptr, 0, out.data(), 16));
    Bytes empty = referenceDigest(configuredSalt(), {});
    EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 16), out);
    // SHA-512 of the empty input begins cf 83 e1 35.
    EXPECT_EQ((Bytes{0xcf, 0x83, 0xe1, 0x35}), Bytes(out.begin(), out.begin() + 4));
}

// Ids 3 and 5 report an IV length of 0 and write nothing, even with zero room or a null output.
TEST(DeriveIV, EcbCiphersGiveNoIvWhateverTheRoom) {
    Bytes source = pattern(4, 1);
    for (int id : {3, 5}) {
        unsigned char untouched = 0x5A;
        EXPECT_EQ(0, deriveIV(id, source.data(), 4, &untouched, 0));
        EXPECT_EQ(0x5A, untouched);
        EXPECT_EQ(0, deriveIV(id, source.data(), 4, nullptr, 0));
    }
}

// Too little room gives InvalidIVSizeException naming what is needed and what was given: 16 for id
// 2 and 8 for id 1. Unknown ids 6 and 0 give InvalidCipherException even with null pointers.
TEST(DeriveIV, RefusesTooLittleRoomAndUnknownCiphers) {
    Bytes source = pattern(4, 1);
    Bytes out(16);
    auto* e =
        thrownBy<OSTKIT::InvalidIVSizeException>([&] { deriveIV(2, source.data(), 4, out.data(), 15); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Invalid IV Size, need 16, got 15", e->getMessage());
    e = thrownBy<OSTKIT::InvalidIVSizeException>([&] { deriveIV(1, source.data(), 4, out.data(), 7); });
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Invalid IV Size, need 8, got 7", e->getMessage());
    EXPECT_NE(nullptr, thrownBy<OSTKIT::InvalidCipherException>(
                           [&] { deriveIV(6, source.data(), 4, out.data(), 16); }));
    EXPECT_NE(nullptr,
              thrownBy<OSTKIT::InvalidCipherException>([&] { deriveIV(0, nullptr, 0, nullptr, 0); }));
}

TEST(DeriveIV, SameSourceSameIvAndTheSaltMatters) {
    Bytes source = pattern(10, 3);
    Bytes first(16), second(16), otherSalt(16);
    deriveIV(4, source.data(), 10, first.data(), 16);
    deriveIV(4, source.data(), 10, second.data(), 16);
    EXPECT_EQ(first, second);

    Bytes salt = configuredSalt();
    // Flipping one bit of one salt byte must change the IV. That IV must also match the reference
    // computed with the changed salt.
    salt[23] ^= 1;
    deriveIVWithSalt(4, source.data(), 10, otherSalt.data(), 16, salt.data(),
                     static_cast<uint32_t>(salt.size()));
    EXPECT_NE(first, otherSalt);
    Bytes expected = referenceDigest(salt, source);
    EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 16), otherSalt);
}

// KeySpec::deriveIV sets ivLen to the cipher's IV size and fills iv the same way deriveIV does.
TEST(KeySpecDeriveIV, SetsTheIvOfTheSpecsCipher) {
    Bytes source = pattern(6, 2);
    for (const auto& cipher : kAllCiphers) {
        SCOPED_TRACE(cipher.name);
        Bytes key = pattern(cipher.keySize, 1);
        KeySpec spec;
        std::memset(spec.iv, 0x77, sizeof spec.iv);
        spec.set(cipher.id, key.data(), static_cast<uint8_t>(cipher.keySize), nullptr, 0);
        spec.deriveIV(source.data(), 6);
        EXPECT_EQ(cipher.ivSize, spec.ivLen);
        // expected starts with the same 0x77 fill as spec.iv. For ECB ciphers, where nothing is
        // written, both stay 0x77 and the 16-byte compare still holds.
        Bytes expected(16, 0x77);
        deriveIV(cipher.id, source.data(), 6, expected.data(), 16);
        EXPECT_EQ(0, std::memcmp(expected.data(), spec.iv, 16));
    }
}

}  // namespace
}  // namespace corvane
