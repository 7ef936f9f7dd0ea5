// Hidden windows, finding them by class and title, and sending to them with a
// time-out, within one process: the test thread owns the windows and runs the
// message loop, helper threads send like another process would (every send
// from a thread other than the owner goes through the same channel as one from
// another process).
#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/private_runtime_folder.h"

namespace {

using platform::SendOutcome;
using platform::WindowHandle;
namespace messages = platform::window_messages;

// Two message numbers above firstPrivate; the procedure answers ping with wParam plus lParam, so
// 40 and 2 give 42 and show that both values arrived.
constexpr unsigned pingMessage = messages::firstPrivate + 1;
constexpr unsigned quitMessage = messages::firstPrivate + 2;

// One call of the procedure: which message it got and which thread ran it, so tests can check that
// every delivery happened on the owner thread.
struct Delivery {
    unsigned message;
    std::thread::id thread;
};

// Filled by recordingProcedure and cleared in SetUp; it is a plain vector with no lock, read by
// the test thread, which is also the thread the tests expect to run every delivery.
std::vector<Delivery> g_deliveries;

// Records every message before handling it. Destroy posts a quit with code 7 and the private quit
// message posts one with 0, so runLoop's result tells which ended the loop; everything else, close
// included, goes to the default procedure.
intptr_t recordingProcedure(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    g_deliveries.push_back({message, std::this_thread::get_id()});
    switch (message) {
        case messages::create:
            return 0;
        case messages::destroy:
            platform::postQuitMessage(7);
            return 0;
        case pingMessage:
            return static_cast<intptr_t>(wParam) + lParam;
        case quitMessage:
            platform::postQuitMessage(0);
            return 0;
        default:
            return platform::defaultWindowProcedure(window, message, wParam, lParam);
    }
}

const char* testClass() {
    // A function-local static registers the class once per process, since a second registration of
    // the same name is refused; the check still runs on each call.
    static const bool registered = platform::registerWindowClass("CorvaneTestClass", recordingProcedure) != 0;
    EXPECT_TRUE(registered);
    return "CorvaneTestClass";
}

// A title no other test run shares, so that runs in parallel do not meet.
std::string uniqueTitle(const char* name) {
    // Two random_device values make the title distinct, so parallel runs do not find each other's
    // windows.
    std::random_device random;
    return std::string("test:") + name + ":" + std::to_string(random()) + std::to_string(random());
}

int countDelivered(unsigned message) {
    int n = 0;
    for (const Delivery& d : g_deliveries)
        n += d.message == message ? 1 : 0;
    return n;
}

// Runs the owner thread's message loop until a quit; returns the exit code.
int runLoop() {
    // getMessage returns false once a quit arrives, and that message's wParam then holds the quit
    // code, for example 7 after the destroy handler.
    platform::Message message;
    while (platform::getMessage(&message)) {
        platform::translateMessage(message);
        platform::dispatchMessage(message);
    }
    return static_cast<int>(message.wParam);
}

class WindowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared before the window is made, so that create is the first record; the creation test
        // reads it as g_deliveries[0].
        g_deliveries.clear();
        title = uniqueTitle(::testing::UnitTest::GetInstance()->current_test_info()->name());
        window = platform::createHiddenWindow(testClass(), title.c_str());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The destroy handler posts a quit; take it so that the next test's loop starts clean.
        platform::Message message;
        // Only a successful destroy runs the handler that posts the quit, so only then is a
        // message taken.
        if (platform::destroyWindow(window))
            platform::getMessage(&message);
    }

    // Sends from another thread, like a second process would.
    std::future<SendOutcome> sendFromElsewhere(unsigned message, uintptr_t wParam, intptr_t lParam,
                                               unsigned timeoutMs, bool abortIfHung, intptr_t* result) {
        // A copy of the title for the task to capture, so the other thread reads its own string.
        const std::string t = title;
        // launch::async runs the lambda on a new thread, so the lookup and the send come from a
        // thread that does not own the window.
        return std::async(std::launch::async, [=] {
            WindowHandle found = platform::findWindow("CorvaneTestClass", t.c_str());
            return platform::sendMessageWithTimeout(found, message, wParam, lParam, timeoutMs, abortIfHung,
                                                    result);
        });
    }

    std::string title;
    WindowHandle window = nullptr;
};

// Refusal is a return of 0 for an empty name, a null procedure and the second registration of a
// name; creating a window with a class that was never registered gives nullptr.
TEST(WindowClassTest, RegistrationRefusesEmptyDuplicateAndProcedureless) {
    EXPECT_EQ(platform::registerWindowClass("", recordingProcedure), 0);
    EXPECT_EQ(platform::registerWindowClass("CorvaneNoProcedure", nullptr), 0);
    EXPECT_NE(platform::registerWindowClass("CorvaneOnce", recordingProcedure), 0);
    EXPECT_EQ(platform::registerWindowClass("CorvaneOnce", recordingProcedure), 0);
    EXPECT_EQ(platform::createHiddenWindow("CorvaneUnregistered", "t"), nullptr);
}

// Create arrives during createHiddenWindow itself, before any loop runs, and findWindow matches
// only the exact pair of class and title.
TEST_F(WindowSystemTest, CreationDeliversCreateAndMakesTheWindowFindableByClassAndTitleOnly) {
    ASSERT_EQ(countDelivered(messages::create), 1);
    EXPECT_EQ(g_deliveries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(platform::findWindow(testClass(), title.c_str()), window);
    EXPECT_EQ(platform::findWindow(testClass(), (title + "x").c_str()), nullptr);
    EXPECT_EQ(platform::findWindow("OtherClass", title.c_str()), nullptr);
    // From another thread too (it goes through the channel, as for another process).
    auto found = std::async(std::launch::async, [&] {
        return platform::findWindow(testClass(), title.c_str()) != nullptr &&
               platform::findWindow(testClass(), (title + "x").c_str()) == nullptr;
    });
    EXPECT_TRUE(found.get());
}

TEST_F(WindowSystemTest, SecondWindowWithTheSameClassAndTitleIsRefused) {
    EXPECT_EQ(platform::createHiddenWindow(testClass(), title.c_str()), nullptr);
}

TEST_F(WindowSystemTest, ThreadAndProcessOfAWindow) {
    unsigned long processId = 0;
    // A nonzero return is the thread id, and the process id is written through the pointer; for
    // nullptr the result is 0, and the out value, preset to 99, is set to 0.
    EXPECT_NE(platform::windowThreadProcessId(window, &processId), 0ul);
    EXPECT_NE(processId, 0ul);
    unsigned long none = 99;
    EXPECT_EQ(platform::windowThreadProcessId(nullptr, &none), 0ul);
    EXPECT_EQ(none, 0ul);
}

// Two helper threads: one sends ping, the other waits for that send to finish and then sends quit,
// while the test thread runs the loop that handles both.
TEST_F(WindowSystemTest, SentMessageRunsOnTheOwnerThreadInsideItsLoopAndReturnsTheResult) {
    intptr_t result = 0;
    auto sent = sendFromElsewhere(pingMessage, 40, 2, 5000, true, &result);
    auto stop = std::async(std::launch::async, [&] {
        // Waiting first keeps the quit from ending the loop before ping has been handled.
        sent.wait();
        WindowHandle found = platform::findWindow(testClass(), title.c_str());
        return platform::sendMessageWithTimeout(found, quitMessage, 0, 0, 5000, false, nullptr);
    });
    EXPECT_EQ(runLoop(), 0);
    EXPECT_EQ(sent.get(), SendOutcome::answered);
    EXPECT_EQ(stop.get(), SendOutcome::answered);
    // 40 plus 2, from the ping handler.
    EXPECT_EQ(result, 42);
    ASSERT_EQ(countDelivered(pingMessage), 1);
    // Every record, create included, came from the test thread.
    for (const Delivery& d : g_deliveries)
        EXPECT_EQ(d.thread, std::this_thread::get_id());
}

TEST_F(WindowSystemTest, OwnerSendingToItsOwnWindowCallsTheProcedureAtOnce) {
    // The owner thread sending to its own window gets an answer even with a time-out of 0, because
    // the procedure runs at once: 1 plus 2 gives 3.
    intptr_t result = 0;
    EXPECT_EQ(platform::sendMessageWithTimeout(window, pingMessage, 1, 2, 0, true, &result),
              SendOutcome::answered);
    EXPECT_EQ(result, 3);
}

TEST_F(WindowSystemTest, MessageNotTakenWithinTheTimeOutIsDroppedNotDeliveredLate) {
    // The owner does not wait in its loop: the sender gives up.
    auto early = sendFromElsewhere(pingMessage, 1, 1, 300, true, nullptr);
    // With no loop running on the owner, the send returns timedOut after 300 ms.
    EXPECT_EQ(early.get(), SendOutcome::timedOut);
    // Now the owner pumps: only the later quit request arrives.
    auto stop = sendFromElsewhere(quitMessage, 0, 0, 5000, true, nullptr);
    EXPECT_EQ(runLoop(), 0);
    EXPECT_EQ(stop.get(), SendOutcome::answered);
    // The ping that timed out is not delivered once the loop runs; only the quit is.
    EXPECT_EQ(countDelivered(pingMessage), 0);
}

TEST_F(WindowSystemTest, AbortIfHungGivesUpAfterTheHungThresholdDespiteALongerTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    // abortIfHung with a 20 s time-out, sent to an owner that never pumps, is expected to give up
    // well under 15 s.
    auto hung = sendFromElsewhere(pingMessage, 1, 1, 20000, true, nullptr);
    EXPECT_EQ(hung.get(), SendOutcome::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15000));
}

TEST_F(WindowSystemTest, CloseRequestDestroysTheWindowWhichEndsTheLoop) {
    // Close goes to the default procedure, which is expected to destroy the window; the destroy
    // handler then posts quit 7.
    auto closing = sendFromElsewhere(messages::close, 0, 0, 5000, true, nullptr);
    EXPECT_EQ(runLoop(), 7);  // the destroy handler posts quit with 7
    EXPECT_EQ(closing.get(), SendOutcome::answered);
    EXPECT_EQ(countDelivered(messages::destroy), 1);
    EXPECT_EQ(platform::findWindow(testClass(), title.c_str()), nullptr);
    // The name is free again.
    window = platform::createHiddenWindow(testClass(), title.c_str());
    EXPECT_NE(window, nullptr);
}

TEST_F(WindowSystemTest, SendToAWindowThatHasGoneFails) {
    std::promise<WindowHandle> foundElsewhere;
    // The handle is taken on another thread, and that thread is joined before the window is
    // destroyed, so the handle names a window that was live.
    std::thread([&] { foundElsewhere.set_value(platform::findWindow(testClass(), title.c_str())); }).join();
    WindowHandle found = foundElsewhere.get_future().get();
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(platform::destroyWindow(window));
    // Cleared, since the window is already destroyed.
    window = nullptr;
    auto sent = std::async(std::launch::async, [&] {
        return platform::sendMessageWithTimeout(found, pingMessage, 0, 0, 1000, true, nullptr);
    });
    EXPECT_EQ(sent.get(), SendOutcome::failed);
    EXPECT_EQ(platform::sendMessageWithTimeout(nullptr, pingMessage, 0, 0, 1000, true, nullptr),
              SendOutcome::failed);
}

TEST_F(WindowSystemTest, DestroyAndDispatchAcceptOnlyLiveWindowsOfTheCallingThread) {
    // A call from a thread other than the owner returns false and leaves the window live.
    auto fromOtherThread = std::async(std::launch::async, [&] { return platform::destroyWindow(window); });
    EXPECT_FALSE(fromOtherThread.get());
    // dispatchMessage returns the procedure's result: 0 for a null window, and 2 for ping with 1
    // and 1 on the live window.
    EXPECT_EQ(platform::dispatchMessage(platform::Message{nullptr, pingMessage, 1, 1}), 0);
    EXPECT_EQ(platform::dispatchMessage(platform::Message{window, pingMessage, 1, 1}), 2);
}

TEST(WindowSystemFunctionTest, AllowSetForegroundWindowIsFoundOnlyInUser32) {
    // Looks a function up by module and name and casts the pointer to AllowForegroundFunction
    // before calling it; the same name in kernel32, or an unknown name, gives nullptr.
    auto allow = reinterpret_cast<platform::AllowForegroundFunction>(
        platform::findWindowSystemFunction("user32", "AllowSetForegroundWindow"));
    ASSERT_NE(allow, nullptr);
    EXPECT_NE(allow(1234), 0);
    EXPECT_EQ(platform::findWindowSystemFunction("kernel32", "AllowSetForegroundWindow"), nullptr);
    EXPECT_EQ(platform::findWindowSystemFunction("user32", "NoSuchFunction"), nullptr);
}

}  // namespace
