// scripted_pool.h must come before every other OpenSSL header.
#include "scripted_pool.h"

#include "crypto/random_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher_test_support.h"
#include "crypto/table_cipher.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane {
namespace {

using testing::ScriptedPool;
using Bytes = std::vector<unsigned char>;

// Each test runs with ScriptedPool installed as OpenSSL's random method, with its seeds, script,
// refusal flag and draw count reset first.
class RandomFill : public testing::ScriptedPoolTest {};

TEST_F(RandomFill, SeedsWithTheGivenBytesThenFills) {
    const unsigned char seed[] = {1, 2, 3};
    ScriptedPool::script = {0x10, 0x20, 0x30, 0x40};
    Bytes out(4);
    // The three caller bytes reach the pool as one seed call, and the four scripted bytes are
    // served to the output in order.
    seedAndFillRandom(seed, 3, out.data(), 4);
    ASSERT_EQ(1u, ScriptedPool::seeds.size());
    EXPECT_EQ(std::string("\x01\x02\x03"), ScriptedPool::seeds[0]);
    EXPECT_EQ((Bytes{0x10, 0x20, 0x30, 0x40}), out);
}

TEST_F(RandomFill, WithoutSeedSeedsFromTheClocks) {
    Bytes out(2);
    seedAndFillRandom(nullptr, 0, out.data(), 2);
    // The calendar time, the performance counter and four process times.
    EXPECT_EQ(6u, ScriptedPool::seeds.size());
    // Two bytes are filled by a single draw.
    EXPECT_EQ(1, ScriptedPool::draws);
}

TEST_F(RandomFill, AnEmptyOutputDrawsNothing) {
    // A zero length with a null output must not reach the pool at all.
    seedAndFillRandom(nullptr, 0, nullptr, 0);
    EXPECT_EQ(0, ScriptedPool::draws);
}

TEST_F(RandomFill, ARefusedDrawFailsAndLeavesNoBytesBehind) {
    ScriptedPool::refuse = true;
    // The output starts as 0x77 and a refused draw writes 0x5A, so all zeros afterwards shows that
    // the function clears the whole output on failure.
    Bytes out(16, 0x77);
    auto* e = testing::thrownBy([&] { seedAndFillRandom(nullptr, 0, out.data(), 16); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-588, e->getCode());
    EXPECT_STREQ("Random bytes could not be produced", e->getMessage());
    EXPECT_EQ(Bytes(16, 0), out);
}

TEST_F(RandomFill, TheKeyNumberIsTheDrawModuloTheTableCount) {
    // This is scripted as a 4-byte host-order draw of 19321, and 19321 mod 5000 is 4321. The test
    // reads that value back as a big-endian 16-bit number from bytes 5 and 6 of the 28-byte
    // result.
    ScriptedPool::scriptValue(3 * 5000 + 4321);
    OSTKIT::ByteBuffer out(64);
    const unsigned char source[] = {9};
    g_tableCipher.encrypt(source, 1, source, 1, &out);
    ASSERT_EQ(28u, out.length());
    EXPECT_EQ(4321, out.data()[5] << 8 | out.data()[6]);
    // The pool is seeded from the clocks before every draw.
    EXPECT_EQ(6u, ScriptedPool::seeds.size());
}

TEST_F(RandomFill, ARefusedKeyDrawFailsTheEncryptionBeforeAnythingIsWritten) {
    ScriptedPool::refuse = true;
    OSTKIT::ByteBuffer out(64);
    const unsigned char source[] = {9};
    auto* e = testing::thrownBy([&] { g_tableCipher.encrypt(source, 1, source, 1, &out); });
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(-588, e->getCode());
    EXPECT_STREQ("Random bytes could not be produced", e->getMessage());
    // The buffer stays empty, so the key draw happens before encryption writes anything.
    EXPECT_EQ(0u, out.length());
}

}  // namespace
}  // namespace corvane
