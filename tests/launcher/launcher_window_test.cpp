// The hidden window's procedure and the activation of the running application,
// against a recording JNI environment.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fake_jni.h"
#include "launcher/instance_title.h"
#include "launcher/launcher.h"
#include "tests/common/private_runtime_folder.h"

namespace {

using corvane::testing::FakeJni;

// The fake finds classes and static methods only by these exact names, so this must match what the
// window procedure looks up.
constexpr const char* mainClass = "com/qovra/app/ApplicationMain";

// g_env is reset before and after each test so that a FakeJni from an earlier test, already
// destroyed, is never reached through it.
class LauncherWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        corvane::registerLauncherWindowClass();
        corvane::g_env = nullptr;
    }
    void TearDown() override { corvane::g_env = nullptr; }

    // Two random numbers make the title unlikely to match a window left by another run, so
    // findWindow below sees only this test's window.
    static std::string uniqueTitle() {
        std::random_device random;
        return "test:" + std::to_string(random()) + std::to_string(random());
    }
};

// No window handle or environment is supplied; the message must still be answered with 0.
TEST_F(LauncherWindowTest, ActivationBeforeTheApplicationStartedIsIgnored) {
    // g_env is null: a JNI call would crash here.
    EXPECT_EQ(corvane::launcherWndProc(nullptr, corvane::WM_ACTIVATE_INSTANCE, 0, 0), 0);
}

// The exact vector shows the call order: class lookup, method lookup, the call, and only then
// DeleteLocalRef of the class, with no other JNI calls.
TEST_F(LauncherWindowTest, ActivationCallsTheActivateMethodOnceAndReleasesTheClass) {
    FakeJni jni;
    jni.classes = {mainClass};
    jni.staticMethods = {std::string(mainClass) + ".activateApplication"};
    corvane::g_env = jni.env();
    EXPECT_EQ(corvane::launcherWndProc(nullptr, corvane::WM_ACTIVATE_INSTANCE, 0, 0), 0);
    const std::vector<std::string> expected = {
        std::string("FindClass ") + mainClass,
        std::string("GetStaticMethodID ") + mainClass + ".activateApplication",
        std::string("Call ") + mainClass + ".activateApplication",
        std::string("DeleteLocalRef ") + mainClass,
    };
    EXPECT_EQ(jni.calls, expected);
}

// One kind of failure and how many describes and clears the procedure should cause for each
// message.
struct ActivationFailure {
    const char* name;
    bool classPresent;
    bool methodPresent;
    bool methodThrows;
    int described;
    int cleared;
};

// A missing class or method is cleared silently; a throwing method is described, which in the fake
// also clears it, so nothing is counted as cleared. The second message's first JNI call would set
// calledWithPendingException if the first left anything pending, and the counts double because
// each message fails the same way.
TEST_F(LauncherWindowTest, AFailedActivationLeavesNoExceptionPendingForTheNextJniCall) {
    const ActivationFailure cases[] = {
        {"class missing: cleared without a word", false, false, false, 0, 1},
        {"method missing: cleared without a word", true, false, false, 0, 1},
        {"activate method throws: described and cleared", true, true, true, 1, 0},
    };
    for (const ActivationFailure& c : cases) {
        FakeJni jni;
        if (c.classPresent)
            jni.classes = {mainClass};
        if (c.methodPresent)
            jni.staticMethods = {std::string(mainClass) + ".activateApplication"};
        if (c.methodThrows)
            jni.throwingMethods = {std::string(mainClass) + ".activateApplication"};
        corvane::g_env = jni.env();
        corvane::launcherWndProc(nullptr, corvane::WM_ACTIVATE_INSTANCE, 0, 0);
        corvane::launcherWndProc(nullptr, corvane::WM_ACTIVATE_INSTANCE, 0, 0);  // a second hand-over
        EXPECT_FALSE(jni.exceptionPending) << c.name;
        EXPECT_FALSE(jni.calledWithPendingException) << c.name;
        EXPECT_EQ(jni.exceptionsDescribed, 2 * c.described) << c.name;
        EXPECT_EQ(jni.exceptionsCleared, 2 * c.cleared) << c.name;
    }
}

TEST_F(LauncherWindowTest, CreateAndCommandAreAnsweredWithZero) {
    EXPECT_EQ(corvane::launcherWndProc(nullptr, platform::window_messages::create, 0, 0), 0);
    EXPECT_EQ(corvane::launcherWndProc(nullptr, platform::window_messages::command, 5, 6), 0);
}

// A real hidden window of the launcher class gets a close request through a synchronous send with
// a 1000 timeout; afterwards no window of that class and title exists, and getMessage reports
// false with wParam 0.
TEST_F(LauncherWindowTest, ACloseRequestDestroysTheHiddenWindowAndTheLoopEndsWithZero) {
    const std::string title = uniqueTitle();
    platform::WindowHandle window = platform::createHiddenWindow(corvane::launcherWindowClass, title.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(
        platform::sendMessageWithTimeout(window, platform::window_messages::close, 0, 0, 1000, true, nullptr),
        platform::SendOutcome::answered);
    EXPECT_EQ(platform::findWindow(corvane::launcherWindowClass, title.c_str()), nullptr);
    platform::Message message;
    EXPECT_FALSE(platform::getMessage(&message));
    EXPECT_EQ(message.wParam, 0u);
}

// rfind with position 0 checks that the title starts with the fixed prefix; something must follow
// it.
TEST(InstanceTitleTest, TitleIsTheFixedPrefixAndTheUserName) {
    char title[512];
    corvane::buildInstanceTitle(title, sizeof title);
    const std::string text = title;
    ASSERT_EQ(text.rfind("CorvaneApp:", 0), 0u);
    EXPECT_GT(text.size(), std::string("CorvaneApp:").size());
}

}  // namespace
