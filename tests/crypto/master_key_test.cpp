/*
 * Tests MasterKey against ReferenceKey, which recomputes the key's SHA-512 chain from secret, salt
 * and pepper with no use of the class. It then checks each derived value byte for byte against
 * digests built from those reference hashes: AES-128 and AES-256 key and IV, triple-DES key and
 * IV, the keyed digest and its expansion, and the additive keystream. makeKey and digestOf turn
 * optional byte vectors into the pointer-and-length pairs the class takes, with nullopt meaning a
 * null pointer. Further tests cover the null and empty salt rules, the pepper's preparation, table
 * encryption under the nonce, and the zeroing of key material on destruction.
 */
#include "crypto/master_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cipher_test_support.h"
#include "crypto/digest_bytes.h"
#include "crypto/pepper.h"
#include "crypto/table_cipher.h"
#include "sha512_reference.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::pattern;
using testing::sha512Of;
using testing::strided;
using testing::thrownBy;

// Copies kMasterKeyPepperSize bytes of the prepared pepper, the value a null salt stands for.
Bytes pepper() {
    return Bytes(masterKeyPepper(), masterKeyPepper() + kMasterKeyPepperSize);
}

// Repeats the whole sequence of pieces times times; for example, {a, b} twice gives a b a b. This
// builds the blocks whose repeat count is repeats().
Bytes concat(std::initializer_list<Bytes> pieces, int times = 1) {
    Bytes out;
    for (int i = 0; i < times; ++i) {
        for (const Bytes& piece : pieces)
            out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

// The fields of a master key, computed independently from the construction's definition.
struct ReferenceKey {
    Bytes hash0, hash1, hash2, keyId, nonce;
    // hash0's first byte plus one, so from 1 (byte 0) to 256 (byte 255).
    int repeats() const { return hash0[0] + 1; }
};

// A missing salt becomes the pepper, so nullopt and an explicit pepper must give the same key. t
// is hashed with a count of 10 and hash0 with a count of t[0] + 1, and each later hash folds in
// all the earlier ones.
ReferenceKey referenceKey(const Bytes& secret, const std::optional<Bytes>& salt) {
    const Bytes p = pepper();
    const Bytes s = salt ? *salt : p;
    const Bytes& k = secret;
    ReferenceKey key;
    const Bytes t = sha512Of({s, k, p}, 10);
    key.hash0 = sha512Of({s, t, p}, t[0] + 1);
    key.hash1 = sha512Of({p, s, k, key.hash0});
    key.hash2 = sha512Of({p, k, key.hash0, s, key.hash1, p});
    const Bytes u = sha512Of({p, t, p, key.hash0, key.hash1, s, key.hash2});
    const Bytes v = sha512Of({p, u, t, p, key.hash0, key.hash1, s, key.hash2, u});
    // The key id takes 8 bytes of u, 8 apart, and the nonce 16 bytes of v, 4 apart. Each spread
    // covers all 64 digest bytes.
    key.keyId = strided(u, 8, 8);
    key.nonce = strided(v, 16, 4);
    return key;
}

// The 64-byte keyed digest of data before expansion.
Bytes referenceDigest(const ReferenceKey& key, const Bytes& data, const std::optional<Bytes>& salt) {
    const Bytes p = pepper();
    const Bytes s = salt ? *salt : p;
    return sha512Of({data, concat({p, key.hash2, s, key.hash1}, key.repeats())});
}

// nullopt gives a null pointer. An empty but present vector gives the address of a static byte, so
// the class sees a non-null salt of length 0, which MasterKeySalt shows is a different salt from
// null.
const unsigned char* ptr(const std::optional<Bytes>& bytes) {
    // A present but empty piece still needs a non-null pointer.
    static const unsigned char empty = 0;
    return bytes ? (bytes->empty() ? &empty : bytes->data()) : nullptr;
}

int len(const std::optional<Bytes>& bytes) {
    return bytes ? static_cast<int>(bytes->size()) : 0;
}

MasterKey makeKey(const Bytes& secret, const std::optional<Bytes>& salt) {
    return MasterKey(secret.data(), static_cast<int>(secret.size()), ptr(salt), len(salt));
}

// Asks the key for exactly n bytes, into a buffer of exactly n.
Bytes digestOf(const MasterKey& key, const Bytes& data, const std::optional<Bytes>& salt, uint32_t n) {
    Bytes out(n);
    key.digest(data.data(), static_cast<int>(data.size()), ptr(salt), len(salt), out.data(), n);
    return out;
}

struct KeyCase {
    const char* name;
    Bytes secret;
    std::optional<Bytes> salt;
};

// Lets gtest print a failing parameter by its case name instead of by its byte vectors.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class MasterKeyKnownAnswers : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MasterKeyKnownAnswers, MatchTheIndependentComputation) {
    const KeyCase& c = GetParam();
    const ReferenceKey ref = referenceKey(c.secret, c.salt);
    MasterKey key(c.secret.data(), static_cast<int>(c.secret.size()), ptr(c.salt), len(c.salt));
    EXPECT_EQ(ref.nonce, Bytes(key.nonce(), key.nonce() + 16));

    const Bytes p = pepper();
    const Bytes data = pattern(21, 0x33);
    const Bytes nonce = ref.nonce;
    Bytes keyOut(32), ivOut(16);

    // Both AES key sizes come from one digest of pepper, hash1, pepper, hash2 repeated. Both IVs
    // come from pepper, nonce and data. Only the bytes taken from them differ.
    const Bytes aesKeyDigest = sha512Of({concat({p, ref.hash1, p, ref.hash2}, ref.repeats())});
    const Bytes aesIvDigest = sha512Of({p, nonce, data});
    key.deriveAes128KeyIv(keyOut.data(), data.data(), 21, ivOut.data());
    // AES-128 fills only the first 16 bytes of the 32-byte buffer, so only those are compared.
    EXPECT_EQ(strided(aesKeyDigest, 16, 4), Bytes(keyOut.begin(), keyOut.begin() + 16));
    EXPECT_EQ(strided(aesIvDigest, 16, 4), ivOut);

    key.deriveAes256KeyIv(keyOut.data(), data.data(), 21, ivOut.data());
    EXPECT_EQ(strided(aesKeyDigest, 32, 2), keyOut);
    EXPECT_EQ(strided(aesIvDigest, 16, 4), ivOut);
    // Without data the IV digest covers the pepper and the nonce only.
    key.deriveAes256KeyIv(keyOut.data(), nullptr, 0, ivOut.data());
    EXPECT_EQ(strided(sha512Of({p, nonce}), 16, 4), ivOut);

    // The IV is both read and written: its first four bytes feed the IV digest, and all 8 are
    // replaced with 8 digest bytes taken 8 apart.
    Bytes desIv = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4};
    key.deriveTripleDesKeyIv(keyOut.data(), data.data(), 21, desIv.data());
    // The triple-DES key block orders its parts as pepper, hash1, hash2, pepper, unlike the AES
    // block. Its 24 key bytes are taken 2 apart.
    const Bytes desKeyDigest = sha512Of({concat({p, ref.hash1, ref.hash2, p}, ref.repeats())});
    EXPECT_EQ(strided(desKeyDigest, 24, 2), Bytes(keyOut.begin(), keyOut.begin() + 24));
    EXPECT_EQ(strided(sha512Of({p, Bytes{0xDE, 0xAD, 0xBE, 0xEF}, data}), 8, 8), desIv);

    EXPECT_EQ(referenceDigest(ref, data, c.salt), digestOf(key, data, c.salt, 64));
}

// Covers a null salt, a given 16-byte salt, an empty present salt and an empty secret.
INSTANTIATE_TEST_SUITE_P(Keys, MasterKeyKnownAnswers,
                         ::testing::Values(KeyCase{"NullSalt", pattern(12, 1), std::nullopt},
                                           KeyCase{"GivenSalt", pattern(40, 9, 13), pattern(16, 200)},
                                           KeyCase{"EmptySalt", pattern(7, 3), Bytes{}},
                                           KeyCase{"EmptySecret", Bytes{}, std::nullopt}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// Keys whose first hash0 byte R is 0 and 255: every derivation then hashes its
// repeated block once, and 256 times.
TEST(MasterKeyRepeats, FollowTheFirstByteOfHash0) {
    // Hunts for secrets whose hash0 starts with 0 and with 255, the smallest and largest repeat
    // counts, 1 and 256.
    for (int wanted : {0, 255}) {
        SCOPED_TRACE(wanted);
        Bytes secret;
        ReferenceKey ref;
        bool found = false;
        // About one secret in 256 has the wanted byte.
        for (uint32_t seed = 0; seed < 20000 && !found; ++seed) {
            // A three-byte secret made from the seed's low bytes, least significant first.
            secret = {static_cast<unsigned char>(seed), static_cast<unsigned char>(seed >> 8),
                      static_cast<unsigned char>(seed >> 16)};
            ref = referenceKey(secret, std::nullopt);
            found = ref.hash0[0] == wanted;
        }
        ASSERT_TRUE(found);
        const MasterKey key = makeKey(secret, std::nullopt);
        const Bytes data = pattern(5, 1);
        EXPECT_EQ(referenceDigest(ref, data, std::nullopt), digestOf(key, data, std::nullopt, 64));
        Bytes keyOut(16), ivOut(16);
        key.deriveAes128KeyIv(keyOut.data(), nullptr, 0, ivOut.data());
        const Bytes p = pepper();
        // The AES-128 key block is repeated wanted + 1 times, once for 0 and 256 times for 255.
        EXPECT_EQ(strided(sha512Of({concat({p, ref.hash1, p, ref.hash2}, wanted + 1)}), 16, 4), keyOut);
    }
}

TEST(MasterKeySalt, NullMeansThePreparedPepperAndEmptyIsAnotherSalt) {
    const Bytes secret = pattern(10, 77);
    const MasterKey nullSalt = makeKey(secret, std::nullopt);
    const MasterKey pepperSalt = makeKey(secret, pepper());
    const MasterKey emptySalt = makeKey(secret, Bytes{});
    const Bytes data = pattern(30, 1);

    // A null salt and the pepper passed explicitly must agree on the nonce, on a 100-byte digest
    // and on the AES-256 key.
    EXPECT_EQ(Bytes(nullSalt.nonce(), nullSalt.nonce() + 16),
              Bytes(pepperSalt.nonce(), pepperSalt.nonce() + 16));
    EXPECT_EQ(digestOf(nullSalt, data, std::nullopt, 100), digestOf(pepperSalt, data, std::nullopt, 100));
    Bytes first(32), second(32), iv(16);
    nullSalt.deriveAes256KeyIv(first.data(), data.data(), 30, iv.data());
    pepperSalt.deriveAes256KeyIv(second.data(), data.data(), 30, iv.data());
    EXPECT_EQ(first, second);

    // An empty salt is a salt of its own: it must not fall back to the pepper.
    EXPECT_NE(Bytes(nullSalt.nonce(), nullSalt.nonce() + 16),
              Bytes(emptySalt.nonce(), emptySalt.nonce() + 16));
    // The digest's own salt follows the same rule.
    EXPECT_EQ(digestOf(nullSalt, data, std::nullopt, 64), digestOf(nullSalt, data, pepper(), 64));
    EXPECT_NE(digestOf(nullSalt, data, std::nullopt, 64), digestOf(nullSalt, data, Bytes{}, 64));
}

class DigestLengths : public ::testing::TestWithParam<uint32_t> {};

// Beyond 64 bytes the output cycles through the digest reversed. For n = 100, bytes 64 to 99 are
// d[63] down to d[28]; for n = 0 nothing is written.
TEST_P(DigestLengths, RepeatTheDigestReversedBeyondItsFirst64Bytes) {
    const uint32_t n = GetParam();
    const Bytes secret = pattern(9, 4);
    const MasterKey key = makeKey(secret, std::nullopt);
    const Bytes data = pattern(13, 8);
    const Bytes d = referenceDigest(referenceKey(secret, std::nullopt), data, std::nullopt);

    Bytes expected(d.begin(), d.begin() + std::min<uint32_t>(n, 64));
    const Bytes reversed(d.rbegin(), d.rend());
    while (expected.size() < n)
        expected.push_back(reversed[(expected.size() - 64) % 64]);

    // Sentinel bytes behind the requested length must stay untouched.
    Bytes out(n + 8, 0xEE);
    key.digest(data.data(), 13, nullptr, 0, out.data(), n);
    EXPECT_EQ(expected, Bytes(out.begin(), out.begin() + n));
    EXPECT_EQ(Bytes(8, 0xEE), Bytes(out.begin() + n, out.end()));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DigestLengths, ::testing::Values(0u, 1u, 64u, 65u, 100u, 200u));

// 200 = 64 + 64 + 64 + 8: the digest, two reversed copies, then the first 8 reversed bytes, 63
// down to 56.
TEST(DigestExpansion, Of200BytesEndsWithTheDigestsLastEightBytesDescending) {
    Bytes d(64);
    for (int i = 0; i < 64; ++i)
        d[i] = static_cast<unsigned char>(i);
    Bytes out(200);
    expandDigest(d.data(), out.data(), 200);
    EXPECT_EQ(d, Bytes(out.begin(), out.begin() + 64));
    EXPECT_EQ(Bytes(d.rbegin(), d.rend()), Bytes(out.begin() + 64, out.begin() + 128));
    EXPECT_EQ(Bytes(d.rbegin(), d.rend()), Bytes(out.begin() + 128, out.begin() + 192));
    EXPECT_EQ((Bytes{63, 62, 61, 60, 59, 58, 57, 56}), Bytes(out.begin() + 192, out.end()));
}

class Keystream : public ::testing::TestWithParam<int64_t> {};

// Byte k gains counter byte k mod 8 (most significant first) plus hash1[j] when bit j of the
// counter is set, else hash2[j], where j = k mod 64, all modulo 256. For 0x0123456789ABCDEF, byte
// 0 gains 0x01 and hash1[0], since bit 0 is set. Passing false subtracts the same stream.
TEST_P(Keystream, ShiftsByTheCounterByteAndTheHashSelectedByTheCounterBit) {
    const int64_t counter = GetParam();
    const Bytes secret = pattern(6, 50);
    const ReferenceKey ref = referenceKey(secret, std::nullopt);
    const MasterKey key = makeKey(secret, std::nullopt);
    const uint64_t bits = static_cast<uint64_t>(counter);

    const Bytes plain = pattern(150, 3, 11);
    Bytes data = plain;
    key.applyKeystream(data.data(), 150, counter, true);
    for (uint32_t k = 0; k < 150; ++k) {
        const uint32_t j = k % 64;
        // Counter byte k mod 8, most significant first.
        const unsigned char counterByte = static_cast<unsigned char>(bits >> (56 - 8 * (k % 8)));
        const unsigned char hashByte = (bits >> j) & 1 ? ref.hash1[j] : ref.hash2[j];
        ASSERT_EQ(static_cast<unsigned char>(plain[k] + counterByte + hashByte), data[k]) << "byte " << k;
    }
    key.applyKeystream(data.data(), 150, counter, false);
    EXPECT_EQ(plain, data);
}

// 0 uses hash2 and zero counter bytes throughout. -1 uses hash1 and 0xFF bytes throughout. 1 << 63
// sets only bit 63, so only j = 63 uses hash1, and the top counter byte is 0x80.
INSTANTIATE_TEST_SUITE_P(Counters, Keystream,
                         ::testing::Values(int64_t{0}, int64_t{-1}, int64_t{0x0123456789ABCDEF},
                                           int64_t{1} << 63));

TEST(KeystreamCounters, ZeroAndAllOnesUseOneHashEach) {
    const Bytes secret = pattern(6, 50);
    const ReferenceKey ref = referenceKey(secret, std::nullopt);
    const MasterKey key = makeKey(secret, std::nullopt);
    Bytes zeros(128, 0);
    key.applyKeystream(zeros.data(), 128, 0, true);
    Bytes ones(128, 0);
    key.applyKeystream(ones.data(), 128, -1, true);
    for (uint32_t k = 0; k < 128; ++k) {
        EXPECT_EQ(ref.hash2[k % 64], zeros[k]);
        // Each counter byte of -1 is 0xFF, so each output is 255 plus hash1 modulo 256.
        EXPECT_EQ(static_cast<unsigned char>(255 + ref.hash1[k % 64]), ones[k]);
    }
    // Every call starts the stream afresh; a length of 0 changes nothing.
    Bytes again(128, 0);
    // Two 64-byte calls at counter 0 match one 128-byte call: 64 is a multiple of both the 64-byte
    // hash cycle and the 8-byte counter cycle.
    key.applyKeystream(again.data(), 64, 0, true);
    key.applyKeystream(again.data() + 64, 64, 0, true);
    EXPECT_EQ(zeros, again);
    key.applyKeystream(again.data(), 0, 5, true);
    EXPECT_EQ(zeros, again);
}

// Changing the IV's fourth byte must change the derived IV but not the key. Changing its last four
// bytes must change nothing.
TEST(TripleDesDerivation, IvDependsOnTheFirstFourIvBytesAndTheKeyOnNeither) {
    const MasterKey key = makeKey(pattern(10, 1), std::nullopt);
    const Bytes data = pattern(4, 9);
    struct Result {
        Bytes key, iv;
    };
    auto derive = [&](Bytes iv) {
        Bytes keyOut(24);
        key.deriveTripleDesKeyIv(keyOut.data(), data.data(), 4, iv.data());
        return Result{keyOut, iv};
    };
    const Result base = derive({1, 2, 3, 4, 9, 9, 9, 9});
    const Result otherHead = derive({1, 2, 3, 5, 9, 9, 9, 9});
    const Result otherTail = derive({1, 2, 3, 4, 7, 7, 7, 7});
    EXPECT_EQ(base.key, otherHead.key);
    EXPECT_NE(base.iv, otherHead.iv);
    EXPECT_EQ(base.iv, otherTail.iv);
}

// Each pepper.key byte at index i is ORed with i + 1; for example, index 2 is ORed with 3. A
// further preparePepper call and another PepperInitializer must leave that value unchanged.
TEST(Pepper, IsTheSettingWithEachByteOrredWithItsPositionAndPreparedOnlyOnce) {
    std::ifstream file(std::string(CORVANE_KEY_SET_DIR) + "/pepper.key", std::ios::binary);
    const Bytes raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(kMasterKeyPepperSize, raw.size());
    Bytes expected(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        expected[i] = static_cast<unsigned char>(raw[i] | (i + 1));
    EXPECT_EQ(expected, pepper());

    preparePepper();
    const PepperInitializer another;
    EXPECT_EQ(expected, pepper());
}

// With no IV source the table cipher uses the key's 16-byte nonce. Decrypting with another key's
// nonce must spoil only the first 16-byte block and leave the remaining 24 bytes right.
TEST(MasterKeyTable, WithoutIvSourceEncryptsUnderTheNonce) {
    const MasterKey first = makeKey(pattern(8, 1), std::nullopt);
    const MasterKey second = makeKey(pattern(8, 2), std::nullopt);
    const Bytes plaintext = pattern(40, 0x61);
    OSTKIT::ByteBuffer container(64);
    first.encryptWithTable(plaintext.data(), 40, nullptr, 0, &container);

    OSTKIT::ByteBuffer same(64);
    first.decryptWithTable(container.data(), static_cast<int>(container.length()), nullptr, 0, &same);
    EXPECT_EQ(plaintext, Bytes(same.data(), same.data() + same.length()));

    // The nonce given as the IV source is the same thing.
    OSTKIT::ByteBuffer byNonce(64);
    g_tableCipher.decrypt(container.data(), static_cast<int>(container.length()), first.nonce(), 16,
                          &byNonce);
    EXPECT_EQ(plaintext, Bytes(byNonce.data(), byNonce.data() + byNonce.length()));

    // Another key's nonce gives another IV: the first block comes out wrong.
    OSTKIT::ByteBuffer other(64);
    second.decryptWithTable(container.data(), static_cast<int>(container.length()), nullptr, 0, &other);
    ASSERT_EQ(40u, other.length());
    EXPECT_NE(Bytes(plaintext.begin(), plaintext.begin() + 16), Bytes(other.data(), other.data() + 16));
    EXPECT_EQ(Bytes(plaintext.begin() + 16, plaintext.end()), Bytes(other.data() + 16, other.data() + 40));
}

// The cipher's own exception, code -998 with "Invalid Magic", must reach the caller as it is.
// thrownBy catches it and returns the pointer.
TEST(MasterKeyTable, PassesTheCiphersFailuresOn) {
    const MasterKey key = makeKey(pattern(8, 1), std::nullopt);
    const Bytes notAContainer = pattern(20, 0);
    OSTKIT::ByteBuffer out(64);
    auto* e = thrownBy([&] { key.decryptWithTable(notAContainer.data(), 20, nullptr, 0, &out); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-998, e->getCode());
    EXPECT_STREQ("Invalid Magic", e->getMessage());
}

// The key is built and destroyed in stack storage, not freed, so the bytes can still be inspected
// after the destructor has run.
TEST(MasterKeyLifetime, TheDestructorLeavesNoKeyMaterialBehind) {
    alignas(MasterKey) unsigned char storage[sizeof(MasterKey)];
    const Bytes secret = pattern(8, 5);
    auto* key = new (storage) MasterKey(secret.data(), 8, nullptr, 0);
    key->~MasterKey();
    // Everything behind the object's dispatch pointer is key material.
    const Bytes fields(storage + sizeof(void*), storage + sizeof storage);
    EXPECT_EQ(Bytes(fields.size(), 0), fields);
}

}  // namespace
}  // namespace corvane
