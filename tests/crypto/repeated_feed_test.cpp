/*
 * Checks feedRepeated, which passes a callback a piece of bytes repeated a given number of times.
 * However it chunks the output, the chunks joined must equal that many copies of the piece. Each
 * chunk must be nonempty and a whole multiple of the piece length, and an empty piece must produce
 * no calls.
 */
#include "crypto/repeated_feed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(FeedRepeated, PassesExactlyTheRepeatedPieceInWholeCopies) {
    // The lengths and counts straddle 2048 bytes and powers of two such as 1024 and 4096, and
    // include zero copies.
    for (std::size_t length : {std::size_t{1}, std::size_t{4}, std::size_t{48}, std::size_t{2048},
                               std::size_t{2049}, std::size_t{5000}}) {
        for (std::uint64_t times : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{1023},
                                    std::uint64_t{1025}, std::uint64_t{4097}}) {
            SCOPED_TRACE(::testing::Message() << length << " bytes x " << times);
            Bytes piece(length);
            for (std::size_t i = 0; i < length; ++i)
                piece[i] = static_cast<unsigned char>(i * 29 + length);
            Bytes fed;
            bool wholeCopies = true;
            feedRepeated(piece.data(), length, times, [&](const unsigned char* bytes, std::size_t n) {
                wholeCopies = wholeCopies && n > 0 && n % length == 0;
                fed.insert(fed.end(), bytes, bytes + n);
            });
            Bytes expected;
            for (std::uint64_t i = 0; i < times; ++i)
                expected.insert(expected.end(), piece.begin(), piece.end());
            EXPECT_TRUE(wholeCopies);
            EXPECT_EQ(expected, fed);
        }
    }
}

TEST(FeedRepeated, AnEmptyPieceFeedsNothing) {
    const unsigned char piece = 1;
    int calls = 0;
    feedRepeated(&piece, 0, 10, [&](const unsigned char*, std::size_t) { ++calls; });
    EXPECT_EQ(0, calls);
}

}  // namespace
}  // namespace corvane
