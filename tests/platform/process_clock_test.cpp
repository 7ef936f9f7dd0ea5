#include "platform/process_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

// Now, in 100-ns intervals since 1 January 1601 UTC.
uint64_t nowSince1601() {
    using namespace std::chrono;
    auto sinceUnixEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return 11644473600ULL * 10000000ULL + static_cast<uint64_t>(sinceUnixEpoch / 100);
}

TEST(ProcessClock, PerformanceCounterMovesForwardOnly) {
    int64_t first = performanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int64_t second = performanceCounter();
    EXPECT_GT(second, first);
}

TEST(ProcessClock, ProcessTimesDescribeThisProcess) {
    ProcessTimes before{};
    ASSERT_TRUE(currentProcessTimes(before));

    // The test process started moments ago, and it is still running.
    const uint64_t tenMinutes = 10ULL * 60 * 10000000;
    uint64_t now = nowSince1601();
    EXPECT_LE(before.creationTime, now + 10000000);  // allow the clocks' rounding
    EXPECT_GT(before.creationTime, now - tenMinutes);
    EXPECT_EQ(0u, before.exitTime);

    // Burn some CPU time in user mode; the user time must grow by about as much.
    auto start = std::chrono::steady_clock::now();
    volatile uint64_t sink = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(60))
        sink = sink + 1;
    ProcessTimes after{};
    ASSERT_TRUE(currentProcessTimes(after));
    // Placed on the wall clock anew on each call, so only nearly equal.
    EXPECT_NEAR(static_cast<double>(before.creationTime), static_cast<double>(after.creationTime), 1e7);
    EXPECT_GE(after.userTime + after.kernelTime, before.userTime + before.kernelTime + 200000);  // 20 ms
}

}  // namespace
}  // namespace platform
