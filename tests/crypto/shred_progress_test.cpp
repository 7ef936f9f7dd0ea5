/*
 * Checks shredPercentDone, which reports the progress of a multi-pass overwrite. The value is the
 * truncated percentage of (completed passes × file size + bytes written in the current pass) over
 * (passes × file size). The known values include job totals of 2^64 and products by 100 that
 * overflow 64 bits. Where 128-bit integers exist, random cases are compared with the same formula
 * computed in wide arithmetic.
 */
#include "crypto/shred_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace corvane {
namespace {

TEST(ShredPercentDone, KnownValues) {
    struct Case {
        std::uint32_t completedPasses;
        std::uint64_t writtenInPass;
        std::uint64_t fileSize;
        std::uint32_t passes;
        int expected;
    };
    constexpr std::uint64_t kEightGiB = std::uint64_t{1} << 33;
    // kEightGiB × kTwoTo31 is 2^33 × 2^31, which is 2^64.
    constexpr std::uint32_t kTwoTo31 = std::uint32_t{1} << 31;
    // For example, one finished pass plus 65535 of 100000 bytes over 3 passes is 165535/300000, or
    // 55.2%, so 55 is expected. Results truncate, so only a complete job gives 100.
    const Case cases[] = {
        // The chunk ends of a 100,000-byte file over 3 passes.
        {0, 65535, 100000, 3, 21},
        {0, 100000, 100000, 3, 33},
        {1, 65535, 100000, 3, 55},
        {2, 65535, 100000, 3, 88},
        {2, 100000, 100000, 3, 100},
        {0, 1, 1, 1, 100},
        {0, 65535, 65536, 1, 99},
        // passes x size is 2^64 here, which a 64-bit job total wraps to 0.
        {0, kEightGiB, kEightGiB, kTwoTo31, 0},
        {kTwoTo31 / 2, kEightGiB, kEightGiB, kTwoTo31, 50},
        {kTwoTo31 - 1, kEightGiB / 2, kEightGiB, kTwoTo31, 99},
        {kTwoTo31 - 1, kEightGiB, kEightGiB, kTwoTo31, 100},
        {0xFFFFFFFEu, kEightGiB, kEightGiB, 0xFFFFFFFFu, 100},
        // 100 x the bytes written does not fit in 64 bits.
        {0, std::uint64_t{1} << 62, INT64_MAX, 1, 50},
        {0, INT64_MAX - 1, INT64_MAX, 1, 99},
        {0, UINT64_MAX / 3, UINT64_MAX, 1, 33},
        {0, UINT64_MAX - 1, UINT64_MAX, 1, 99},
        {0, UINT64_MAX, UINT64_MAX, 1, 100},
        {1, UINT64_MAX, UINT64_MAX, 3, 66},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shredPercentDone(c.completedPasses, c.writtenInPass, c.fileSize, c.passes), c.expected)
            << c.completedPasses << " passes + " << c.writtenInPass << " of " << c.fileSize << " bytes, "
            << c.passes << " passes";
    }
}

#ifdef __SIZEOF_INT128__
// Against the plain formula in 128-bit arithmetic, over sizes and pass counts
// of every magnitude.
TEST(ShredPercentDone, AgreesWithWideArithmetic) {
    // A fixed seed keeps any failing case reproducible.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200000; ++i) {
        // Shifting right by a random amount spreads values over every magnitude, and or-ing in 1
        // keeps size and passes nonzero.
        const std::uint64_t size = (random() >> (random() % 64)) | 1;
        const std::uint32_t passes = static_cast<std::uint32_t>((random() >> (random() % 64)) | 1);
        const std::uint32_t completed = static_cast<std::uint32_t>(random() % passes);
        // completed stays below passes and written runs from 1 to size, so done never exceeds
        // total.
        const std::uint64_t written = random() % size + 1;
        const unsigned __int128 done = static_cast<unsigned __int128>(completed) * size + written;
        const unsigned __int128 total = static_cast<unsigned __int128>(passes) * size;
        const int expected = static_cast<int>(done * 100 / total);
        ASSERT_EQ(shredPercentDone(completed, written, size, passes), expected)
            << completed << " passes + " << written << " of " << size << " bytes, " << passes << " passes";
    }
}
#endif

}  // namespace
}  // namespace corvane
