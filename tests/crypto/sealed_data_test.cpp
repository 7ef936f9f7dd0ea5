/*
 * Tests MasterKey's seal and unseal through a fixture that wraps them in byte vectors over a
 * ByteBuffer that may already hold bytes. Sealed outputs are compared with a reference built
 * directly with EVP: the plaintext shifted by the salt, then triple-DES-CBC, then AES-128-CBC,
 * under a key and IV from deriveAes256KeyIv. The reference puts magic bytes in front and two pad
 * counts at the end. Further tests cover the nonce standing in for an absent salt, bytes kept in
 * front of the output, a wrong salt or key, malformed inputs that must throw and leave out
 * unchanged, and an empty but given salt.
 */
#include "crypto/sealed_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cipher_test_support.h"
#include "crypto/cipher_key_record.h"
#include "crypto/master_key.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::pattern;
using testing::thrownBy;

Bytes contents(const OSTKIT::ByteBuffer& buffer) {
    return Bytes(buffer.data(), buffer.data() + buffer.length());
}

const unsigned char* ptr(const std::optional<Bytes>& bytes) {
    static const unsigned char empty = 0;
    // Tells an absent salt (null pointer) apart from a present empty one, which still gets a
    // non-null pointer so the callee sees a given salt of length zero.
    return bytes ? (bytes->empty() ? &empty : bytes->data()) : nullptr;
}

int len(const std::optional<Bytes>& bytes) {
    return bytes ? static_cast<int>(bytes->size()) : 0;
}

// A master key with the sealing calls in byte-vector form; out may hold bytes before the call.
class SealedData : public ::testing::Test {
  protected:
    // The master key is built from a fixed 12-byte pattern, so seals are reproducible across
    // tests.
    SealedData() : secret_(pattern(12, 0x21)), key_(secret_.data(), 12, nullptr, 0) {}

    Bytes seal(const Bytes& data, const std::optional<Bytes>& salt, const Bytes& before = {}) const {
        OSTKIT::ByteBuffer out(16);
        // Bytes in before are written first, seal appends after them, and the returned vector
        // includes them.
        out.write(before.data(), static_cast<uint32_t>(before.size()));
        key_.seal(data.data(), static_cast<int>(data.size()), ptr(salt), len(salt), &out);
        return contents(out);
    }
    Bytes unseal(const Bytes& sealed, const std::optional<Bytes>& salt, const Bytes& before = {},
                 const MasterKey* key = nullptr) const {
        OSTKIT::ByteBuffer out(16);
        out.write(before.data(), static_cast<uint32_t>(before.size()));
        (key ? *key : key_)
            .unseal(sealed.data(), static_cast<int>(sealed.size()), ptr(salt), len(salt), &out);
        return contents(out);
    }
    // The key's nonce is read as 16 bytes; it is the salt used when none is given.
    Bytes nonce() const { return Bytes(key_.nonce(), key_.nonce() + 16); }

    Bytes secret_;
    MasterKey key_;
};

struct SizeCase {
    uint32_t plaintext;
    uint32_t sealed;
    unsigned desPad;
    unsigned aesPad;
};

class SealedSizes : public SealedData, public ::testing::WithParamInterface<SizeCase> {};

// The expected sealed form, built with EVP directly: the plaintext shifted by
// the salt, triple-DES-CBC under key bytes 0-23 and IV bytes 0-7, then
// AES-128-CBC under key bytes 16-31 and IV bytes 8-15 plus eight zeros, each
// stage completing its last block with zeros.
Bytes expectedSealed(const MasterKey& key, const Bytes& data, const Bytes& salt, unsigned desPad,
                     unsigned aesPad) {
    unsigned char derivedKey[32];
    unsigned char derivedIv[16];
    key.deriveAes256KeyIv(derivedKey, salt.data(), static_cast<int>(salt.size()), derivedIv);
    Bytes stage(data.size());
    for (size_t k = 0; k < data.size(); ++k)
        stage[k] = static_cast<unsigned char>(data[k] + salt[k % salt.size()]);
    // The desPad zeros bring the length to a multiple of 8, and the aesPad zeros below then bring
    // it to a multiple of 16. For 17 bytes, 17+7 gives 24, then 24+8 gives 32.
    stage.resize(stage.size() + desPad, 0);
    KeySpec des{};
    des.set(1, derivedKey, 24, derivedIv, 8);
    stage = testing::evpCrypt("des-ede3-cbc", des, stage, true);
    stage.resize(stage.size() + aesPad, 0);
    unsigned char aesIv[16] = {};
    std::copy(derivedIv + 8, derivedIv + 16, aesIv);
    KeySpec aes{};
    aes.set(2, derivedKey + 16, 16, aesIv, 16);
    stage = testing::evpCrypt("aes-128-cbc", aes, stage, true);

    // Counting the two trailing pad counts, the size cases imply a 5-byte magic: 17 plaintext
    // bytes seal to 5+32+2, which is 39.
    Bytes sealed(sealedDataMagic, sealedDataMagic + kSealedDataMagicSize);
    sealed.insert(sealed.end(), stage.begin(), stage.end());
    sealed.push_back(static_cast<unsigned char>(desPad));
    sealed.push_back(static_cast<unsigned char>(aesPad));
    return sealed;
}

TEST_P(SealedSizes, AreTheTwoStagesOverTheShiftedPlaintext) {
    const SizeCase c = GetParam();
    const Bytes data = pattern(c.plaintext, 0x70, 5);
    const Bytes salt = pattern(5, 0x0F, 3);
    const Bytes sealed = seal(data, salt);
    ASSERT_EQ(c.sealed, sealed.size());
    EXPECT_EQ(expectedSealed(key_, data, salt, c.desPad, c.aesPad), sealed);
    // A zero-length plaintext is not round-tripped, because a seven-byte sealed input is among the
    // refused cases below.
    if (c.plaintext > 0) {
        EXPECT_EQ(data, unseal(sealed, salt));
    }
}

INSTANTIATE_TEST_SUITE_P(Plaintexts, SealedSizes,
                         ::testing::Values(SizeCase{0, 7, 0, 0}, SizeCase{1, 23, 7, 8}, SizeCase{8, 23, 0, 8},
                                           SizeCase{16, 23, 0, 0}, SizeCase{17, 39, 7, 8},
                                           SizeCase{100, 119, 4, 8}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return "bytes_" + std::to_string(info.param.plaintext);
                         });

TEST_F(SealedData, WithoutSaltBothDirectionsUseTheNonce) {
    const Bytes data = pattern(33, 1);
    const Bytes sealed = seal(data, std::nullopt);
    // Sealing with no salt gives the same bytes as sealing with the nonce as salt, and the result
    // unseals either way.
    EXPECT_EQ(sealed, seal(data, nonce()));
    EXPECT_EQ(data, unseal(sealed, std::nullopt));
    EXPECT_EQ(data, unseal(sealed, nonce()));
}

TEST_F(SealedData, KeepsWhatOutHeldInFront) {
    const Bytes before = pattern(10, 0xB0);
    const Bytes data = pattern(20, 2);
    const Bytes sealed = seal(data, std::nullopt, before);
    ASSERT_EQ(before, Bytes(sealed.begin(), sealed.begin() + 10));
    const Bytes body(sealed.begin() + 10, sealed.end());
    Bytes expected = before;
    expected.insert(expected.end(), data.begin(), data.end());
    // Only the body after the ten front bytes is unsealed, and the plaintext is appended after
    // before.
    EXPECT_EQ(expected, unseal(body, std::nullopt, before));
}

TEST_F(SealedData, AnotherSaltOrKeyGivesOtherBytesWithoutError) {
    const Bytes data = pattern(40, 9);
    const Bytes salt = pattern(8, 1);
    const Bytes sealed = seal(data, salt);

    // Unseal does not detect a wrong salt: it returns bytes of the plaintext's length that differ
    // from the plaintext.
    const Bytes otherSalt = unseal(sealed, pattern(8, 2));
    EXPECT_EQ(data.size(), otherSalt.size());
    EXPECT_NE(data, otherSalt);

    const Bytes otherSecret = pattern(12, 0x22);
    const MasterKey otherKey(otherSecret.data(), 12, nullptr, 0);
    const Bytes underOtherKey = unseal(sealed, salt, {}, &otherKey);
    EXPECT_EQ(data.size(), underOtherKey.size());
    EXPECT_NE(data, underOtherKey);
}

// Refused input: IOException -8213 and out exactly as it was.
struct RefusedCase {
    const char* name;
    // Turns the seal of a 16-byte plaintext into the input that must be refused.
    Bytes (*input)(Bytes sealedOf16);
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedSealedData : public SealedData, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSealedData, FailsAndLeavesOutAsItWas) {
    // The input is unsealed with no salt, so the nonce applies, as when it was sealed.
    const Bytes input = GetParam().input(seal(pattern(16, 4), std::nullopt));
    const Bytes before = pattern(10, 0xE0);
    OSTKIT::ByteBuffer out(16);
    out.write(before.data(), 10);
    auto* e = thrownBy<OSTKIT::IOException>(
        [&] { key_.unseal(input.data(), static_cast<int>(input.size()), nullptr, 0, &out); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-8213, e->getCode());
    EXPECT_STREQ("Data not properly encrypted", e->getMessage());
    EXPECT_EQ(before, contents(out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSealedData,
    ::testing::Values(RefusedCase{"SealedEmptyData",
                                  [](Bytes) { return Bytes{0x53, 0x0C, 0x01, 0x1A, 0x1A, 0, 0}; }},
                      RefusedCase{"TwelveBytes", [](Bytes s) { return Bytes(s.begin(), s.begin() + 12); }},
                      RefusedCase{"OtherMagic",
                                  [](Bytes s) {
                                      s[0] = 0x03;
                                      return s;
                                  }},
                      // Damaged pad counts that add up to more than the 16 bytes decrypted.
                      RefusedCase{"PadsBeyondTheOutput",
                                  [](Bytes s) {
                                      // The 16-byte plaintext's seal decrypts to 16 bytes, but pad
                                      // counts of 9 and 8 claim 17.
                                      s[s.size() - 2] = 9;
                                      s[s.size() - 1] = 8;
                                      return s;
                                  }},
                      RefusedCase{"LargestPads",
                                  [](Bytes s) {
                                      s[s.size() - 2] = 255;
                                      s[s.size() - 1] = 255;
                                      return s;
                                  }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SealedData, PadsThatTakeExactlyTheOutputLeaveNothing) {
    Bytes sealed = seal(pattern(16, 4), std::nullopt);
    // Pad counts of 8 and 8 claim all 16 decrypted bytes. This is accepted and appends nothing
    // after before.
    sealed[sealed.size() - 2] = 8;
    sealed[sealed.size() - 1] = 8;
    const Bytes before = pattern(3, 1);
    EXPECT_EQ(before, unseal(sealed, std::nullopt, before));
}

TEST_F(SealedData, AGivenEmptySaltIsRefusedBeforeOutChanges) {
    static const unsigned char emptySalt = 0;
    const Bytes data = pattern(16, 4);
    const Bytes sealed = seal(data, std::nullopt);
    OSTKIT::ByteBuffer out(16);
    // A non-null salt of length zero makes both seal and unseal throw InvalidKeySizeException
    // before out gets any bytes.
    EXPECT_NE(nullptr, thrownBy<OSTKIT::InvalidKeySizeException>(
                           [&] { key_.seal(data.data(), 16, &emptySalt, 0, &out); }));
    EXPECT_NE(nullptr, thrownBy<OSTKIT::InvalidKeySizeException>([&] {
                  key_.unseal(sealed.data(), static_cast<int>(sealed.size()), &emptySalt, 0, &out);
              }));
    EXPECT_EQ(0u, out.length());
}

}  // namespace
}  // namespace corvane
