// The random source called from many threads at once, as the natives do: every
// thread seeds and draws through its own instances of the one shared pool.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

#include "support/random_source.h"

namespace OSTKIT {
namespace {

TEST(RandomSourceThreads, SeedingAndDrawingAtOnceGiveDistinctBytes) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    constexpr uint32_t kBound = 1000;
    using Draw = std::array<unsigned char, 32>;

    std::vector<std::vector<Draw>> draws(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            RandomSource random;
            for (int i = 0; i < kRounds; ++i) {
                const unsigned char caller[4] = {static_cast<unsigned char>(t), static_cast<unsigned char>(i),
                                                 static_cast<unsigned char>(i >> 8), 0x5a};
                random.seed(caller, sizeof caller);
                if (i % 50 == 0)
                    random.seedFromSystem();
                Draw draw{};
                if (RandomSource().nextBytes(draw.data(), static_cast<int>(draw.size())) != 1)
                    ++failures[t];
                draws[t].push_back(draw);
                if (random.nextInt(kBound) >= kBound)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<Draw> distinct;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(0, failures[t]) << "thread " << t;
        distinct.insert(draws[t].begin(), draws[t].end());
    }
    // A pool that served two callers the same state would repeat a draw.
    EXPECT_EQ(static_cast<std::size_t>(kThreads * kRounds), distinct.size());
}

}  // namespace
}  // namespace OSTKIT
