// Creating a hidden window is one step with the search for a live window of the
// same class and title: a second one is refused, also when several threads
// create at the same moment.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/window_system.h"

namespace {

constexpr const char* kClass = "CorvaneCreationTest";

intptr_t quietProcedure(platform::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

class WindowCreation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { platform::registerWindowClass(kClass, quietProcedure); }
};

TEST_F(WindowCreation, ASecondWindowWithTheSameClassAndTitleIsRefused) {
    platform::WindowHandle first = platform::createHiddenWindow(kClass, "only once");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform::createHiddenWindow(kClass, "only once"), nullptr);
    platform::WindowHandle other = platform::createHiddenWindow(kClass, "another title");
    EXPECT_NE(other, nullptr);
    EXPECT_TRUE(platform::destroyWindow(other));
    EXPECT_TRUE(platform::destroyWindow(first));
    // The name is free again.
    platform::WindowHandle again = platform::createHiddenWindow(kClass, "only once");
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(platform::destroyWindow(again));
}

TEST_F(WindowCreation, OfTenThreadsCreatingAtOnceExactlyOneGetsItsWindow) {
    constexpr int kThreads = 10;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> created{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            ++ready;
            while (!go)
                std::this_thread::yield();
            platform::WindowHandle window = platform::createHiddenWindow(kClass, "raced for");
            if (window != nullptr)
                ++created;
            ++finished;
            // Each window lives until every thread has tried, then goes with its thread.
            while (finished < kThreads)
                std::this_thread::yield();
            if (window != nullptr)
                platform::destroyWindow(window);
        });
    }
    while (ready < kThreads)
        std::this_thread::yield();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(created, 1);
}

}  // namespace
