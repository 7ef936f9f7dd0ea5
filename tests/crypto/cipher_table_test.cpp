/*
 * Checks the cipher table: each id in kAllCiphers must map to an entry whose name and sizes match
 * the test table and the EVP descriptor it resolves to. Later lookups must return the same entry
 * and descriptor. Ids outside 1 to 5 give null from lookupCipher and an InvalidCipherException
 * from the size helpers. The registration counter shows that the ciphers were registered once
 * before the tests ran.
 */
#include "crypto/cipher_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/crypto/cipher_test_support.h"

namespace corvane {
namespace {

using testing::kAllCiphers;
using testing::thrownBy;

TEST(CipherTable, ResolvesEachIdToItsOpenSslCipher) {
    for (const auto& expected : kAllCiphers) {
        SCOPED_TRACE(expected.name);
        const CipherInfo* info = lookupCipher(expected.id);
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ(expected.name, info->name);
        EXPECT_EQ(expected.blockSize, info->blockSize);
        EXPECT_EQ(expected.keySize, info->keySize);
        EXPECT_EQ(expected.ivSize, info->ivSize);
        const EVP_CIPHER* cipher = info->evpCipher.load();
        ASSERT_NE(nullptr, cipher);
        // Compares against EVP's own view of the resolved descriptor, so a wrong descriptor is
        // caught even when the table's numbers are right.
        EXPECT_EQ(static_cast<int>(expected.blockSize), EVP_CIPHER_get_block_size(cipher));
        EXPECT_EQ(static_cast<int>(expected.keySize), EVP_CIPHER_get_key_length(cipher));
        EXPECT_EQ(static_cast<int>(expected.ivSize), EVP_CIPHER_get_iv_length(cipher));
        // Resolved once: later lookups give the same entry and descriptor.
        EXPECT_EQ(info, lookupCipher(expected.id));
        EXPECT_EQ(cipher, info->evpCipher.load());
        EXPECT_EQ(static_cast<int>(expected.ivSize), cipherIvSize(expected.id));
        EXPECT_EQ(static_cast<int>(expected.blockSize), cipherBlockSize(expected.id));
    }
}

TEST(CipherTable, IdsOutsideOneToFiveAreUnknown) {
    // Both neighbours of the valid range, a negative, a large value, and INT_MIN, written as
    // -2147483647 - 1 because 2147483648 does not fit in int.
    for (int id : {0, 6, -1, 7, 1000, -2147483647 - 1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, lookupCipher(id));
        auto* e = thrownBy<OSTKIT::InvalidCipherException>([&] { cipherIvSize(id); });
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(-3, e->getCode());
        EXPECT_STREQ("Invalid cipher", e->getMessage());
        EXPECT_NE(nullptr, thrownBy<OSTKIT::InvalidCipherException>([&] { cipherBlockSize(id); }));
    }
}

TEST(CipherTable, CiphersAreRegisteredBeforeMainAndOnlyOnce) {
    EXPECT_EQ(1, g_ciphersRegistered.load());
    // A further call must not register again.
    initCiphersOnce();
    EXPECT_EQ(1, g_ciphersRegistered.load());
}

}  // namespace
}  // namespace corvane
