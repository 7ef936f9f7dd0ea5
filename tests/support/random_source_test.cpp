// Deprecated in OpenSSL 3 but still honoured: a RAND_METHOD of the test's own
// stands in for the pool, so that what reaches the pool can be observed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "support/random_source.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/process_clock.h"

namespace OSTKIT {
namespace {

// The recording pool: every seed and add call, and bytes served from a script.
struct RecordingPool {
    // Each seed call, in call order, as raw bytes.
    static std::vector<std::string> seeds;
    // Each add call's bytes; the entropy estimate is dropped.
    static std::vector<std::string> adds;
    // Bytes that the next draws hand out, front first.
    static std::deque<unsigned char> script;
    // Counts draw calls, not bytes, so one nextInt of four bytes counts as one.
    static int drawCalls;

    static int seed(const void* buf, int num) {
        seeds.emplace_back(static_cast<const char*>(buf), static_cast<size_t>(num));
        return 1;
    }
    static int add(const void* buf, int num, double) {
        adds.emplace_back(static_cast<const char*>(buf), static_cast<size_t>(num));
        return 1;
    }
    // Serves the script in order and zeros once it runs out. The front byte is only popped when
    // there is one.
    static int bytes(unsigned char* out, int num) {
        ++drawCalls;
        for (int i = 0; i < num; ++i) {
            out[i] = script.empty() ? 0 : script.front();
            if (!script.empty())
                script.pop_front();
        }
        return 1;
    }
    // Always reports a ready pool.
    static int status() { return 1; }
};
// The static members need definitions at namespace scope.
std::vector<std::string> RecordingPool::seeds;
std::vector<std::string> RecordingPool::adds;
std::deque<unsigned char> RecordingPool::script;
int RecordingPool::drawCalls = 0;

class RandomSourceOverRecordingPool : public ::testing::Test {
  protected:
    // Clears what earlier tests recorded before installing the recording method. The ASSERT stops
    // a test whose method could not be installed.
    void SetUp() override {
        RecordingPool::seeds.clear();
        RecordingPool::adds.clear();
        RecordingPool::script.clear();
        RecordingPool::drawCalls = 0;
        ASSERT_EQ(1, RAND_set_rand_method(&method_));
    }
    // Passing null gives OpenSSL's own method back to later tests in the process.
    void TearDown() override { RAND_set_rand_method(nullptr); }

    // Appends four bytes, so a single nextInt draw consumes exactly this value.
    static void scriptValue(uint32_t value) {
        unsigned char bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);  // host order, as nextInt reads it
        RecordingPool::script.insert(RecordingPool::script.end(), bytes, bytes + 4);
    }

  private:
    // RAND_METHOD members go seed, bytes, cleanup, add, pseudorand, status, so bytes serves both
    // kinds of draw and no cleanup is set.
    RAND_METHOD method_{RecordingPool::seed, RecordingPool::bytes, nullptr,
                        RecordingPool::add,  RecordingPool::bytes, RecordingPool::status};
};

// Seeds from one instance and draws from another reach the same pool. A copy draws from it too, so
// the two nextBytes calls count as two draws.
TEST_F(RandomSourceOverRecordingPool, EveryInstanceFeedsAndDrawsTheOnePool) {
    RandomSource seeder;
    RandomSource drawer;
    const unsigned char data[] = {9, 8, 7, 6, 5};
    seeder.seed(data, sizeof data);
    ASSERT_EQ(1u, RecordingPool::seeds.size());
    EXPECT_EQ(std::string("\x09\x08\x07\x06\x05"), RecordingPool::seeds[0]);

    RecordingPool::script = {0xAA, 0xBB};
    unsigned char out[2] = {};
    EXPECT_EQ(1, drawer.nextBytes(out, 2));
    EXPECT_EQ(0xAA, out[0]);
    EXPECT_EQ(0xBB, out[1]);

    RandomSource copy(drawer);
    EXPECT_EQ(1, copy.nextBytes(out, 2));
    EXPECT_EQ(2, RecordingPool::drawCalls);
}

struct IntCase {
    uint32_t drawn;
    uint32_t bound;
    uint32_t expected;
};

// Makes a failing case print as "drawn mod bound" instead of raw bytes.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.drawn << " mod " << c.bound;
}

class RandomSourceNextInt : public RandomSourceOverRecordingPool,
                            public ::testing::WithParamInterface<IntCase> {};

// One draw of four bytes, then drawn % bound with no retry. For example, 0xFFFFFFFF is 4294967295,
// and mod 10 that gives 5. A drawn value below the bound, such as 0x80000000 against 0x80000001,
// comes back unchanged.
TEST_P(RandomSourceNextInt, IsThePlainRemainderOfFourHostOrderBytes) {
    scriptValue(GetParam().drawn);
    RandomSource random;
    EXPECT_EQ(GetParam().expected, random.nextInt(GetParam().bound));
    EXPECT_EQ(1, RecordingPool::drawCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RandomSourceNextInt,
    ::testing::Values(IntCase{5, 3, 2}, IntCase{0xFFFFFFFFu, 10, 5}, IntCase{12345, 1, 0},
                      IntCase{0x80000000u, 0x80000001u, 0x80000000u}, IntCase{0xFFFFFFFFu, 0xFFFFFFFFu, 0},
                      IntCase{4999, 5000, 4999}, IntCase{5000, 5000, 0}),
    [](const ::testing::TestParamInfo<IntCase>& info) {
        // Builds test names from the numbers alone, since gtest names allow only letters, digits
        // and underscores.
        return std::to_string(info.param.drawn) + "_mod_" + std::to_string(info.param.bound);
    });

// A bound of zero returns 0 without drawing, so no remainder by zero is taken.
TEST_F(RandomSourceOverRecordingPool, NextIntWithBoundZeroDrawsNothing) {
    RandomSource random;
    EXPECT_EQ(0u, random.nextInt(0));
    EXPECT_EQ(0, RecordingPool::drawCalls);
}

// Six seed calls arrive in order: a 4-byte time, then five 8-byte values. The time and the
// performance counter must lie between readings taken just before and after the call. The third
// value must be within 1e7 of this process's creation time, and the fourth must be 0. The last two
// are only checked for size.
TEST_F(RandomSourceOverRecordingPool, SeedFromSystemFeedsSixClockValuesInOrder) {
    RandomSource random;
    int64_t counterBefore = platform::performanceCounter();
    int32_t timeBefore = static_cast<int32_t>(std::time(nullptr));
    random.seedFromSystem();
    int32_t timeAfter = static_cast<int32_t>(std::time(nullptr));
    int64_t counterAfter = platform::performanceCounter();

    const std::vector<size_t> sizes = {4, 8, 8, 8, 8, 8};
    ASSERT_EQ(sizes.size(), RecordingPool::seeds.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], RecordingPool::seeds[i].size()) << "value " << i;

    int32_t time;
    std::memcpy(&time, RecordingPool::seeds[0].data(), sizeof time);
    EXPECT_GE(time, timeBefore);
    EXPECT_LE(time, timeAfter);
    int64_t counter;
    std::memcpy(&counter, RecordingPool::seeds[1].data(), sizeof counter);
    EXPECT_GE(counter, counterBefore);
    EXPECT_LE(counter, counterAfter);

    platform::ProcessTimes times{};
    platform::currentProcessTimes(times);
    uint64_t creation, exit;
    std::memcpy(&creation, RecordingPool::seeds[2].data(), sizeof creation);
    std::memcpy(&exit, RecordingPool::seeds[3].data(), sizeof exit);
    EXPECT_NEAR(static_cast<double>(times.creationTime), static_cast<double>(creation), 1e7);
    EXPECT_EQ(0u, exit);
}

// Screen seeding goes through add rather than seed, and gives at least one non-empty buffer.
TEST_F(RandomSourceOverRecordingPool, SeedFromScreenPollsTheSystemIntoThePool) {
    RandomSource random;
    random.seedFromScreen();
    ASSERT_FALSE(RecordingPool::adds.empty());
    EXPECT_FALSE(RecordingPool::adds[0].empty());
}

// OpenSSL's own pool from here on.

TEST(RandomSource, NextBytesOfNothingWritesNothing) {
    RandomSource random;
    unsigned char guard[4] = {0xCC, 0xCC, 0xCC, 0xCC};
    unsigned char other[1];
    // Returns whatever OpenSSL itself returns for zero bytes, and the guard bytes must stay 0xCC.
    EXPECT_EQ(RAND_bytes(other, 0), random.nextBytes(guard, 0));
    for (unsigned char b : guard)
        EXPECT_EQ(0xCC, b);
}

TEST(RandomSource, NextBytesFillsFromThePool) {
    RandomSource random;
    unsigned char first[32] = {}, second[32] = {};
    EXPECT_EQ(1, random.nextBytes(first, sizeof first));
    EXPECT_EQ(1, random.nextBytes(second, sizeof second));
    // Two 32-byte draws that came out equal would show a pool that does not advance.
    EXPECT_NE(0, std::memcmp(first, second, sizeof first));
}

TEST(RandomSource, SeedingKeepsThePoolWorking) {
    RandomSource random;
    const unsigned char data[] = "caller bytes";
    random.seed(data, sizeof data);
    random.seedFromSystem();
    random.seedFromScreen();
    unsigned char out[16];
    // Every kind of seeding must still leave draws that succeed.
    EXPECT_EQ(1, random.nextBytes(out, sizeof out));
}

class RandomSourceBound : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomSourceBound, StaysBelowTheBound) {
    RandomSource random;
    const uint32_t bound = GetParam();
    std::set<uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        uint32_t value = random.nextInt(bound);
        // Bounds of 1 and 0xFFFFFFFF test the two ends: only 0, and every value but the largest.
        ASSERT_LT(value, bound);
        seen.insert(value);
    }
    // Every value of a small range turns up in 2000 draws.
    if (bound <= 7) {
        EXPECT_EQ(bound, seen.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, RandomSourceBound,
                         ::testing::Values(1u, 2u, 3u, 7u, 5000u, 0x80000001u, 0xFFFFFFFFu));

}  // namespace
}  // namespace OSTKIT
