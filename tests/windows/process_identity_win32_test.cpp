// What the launcher and the natives learn about their own process on Windows:
// the program's file, libraries and their functions, its id and the user it
// runs as.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "launcher/instance_title.h"
#include "platform/module_loader.h"
#include "platform/process_id.h"
#include "platform/user_account.h"
#include "platform/window_system.h"

namespace {

TEST(WindowsModules, TheProgramsPathIsItsFullWindowsPath) {
    char path[512];
    const std::size_t length = platform::programFilePath(path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(path));
    const std::string text = path;
    EXPECT_EQ(text.substr(1, 2), ":\\") << text;
    EXPECT_EQ(text.substr(text.rfind(platform::directorySeparator()) + 1), "windows_tests.exe");

    char sameModule[512];
    EXPECT_EQ(platform::moduleFilePathContaining(reinterpret_cast<const void*>(&platform::programFilePath),
                                                 sameModule, sizeof sameModule),
              length);
    EXPECT_STREQ(sameModule, path);

    // A path that would be cut is never handed out: no room for the terminator.
    std::string noRoom(length, 'x');
    EXPECT_EQ(platform::programFilePath(&noRoom[0], length), 0u);
    EXPECT_EQ(noRoom[0], '\0');
}

TEST(WindowsModules, LibrariesAndTheirFunctionsAreFoundByName) {
    platform::ModuleHandle kernel = platform::loadLibrary("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(platform::findFunction(kernel, "GetTickCount"), nullptr);
    EXPECT_EQ(platform::findFunction(kernel, "NoSuchFunctionAnywhere"), nullptr);
    EXPECT_EQ(platform::loadLibrary("C:\\no-such-folder\\Corvane.dll"), nullptr);
    EXPECT_NE(platform::programModule(), nullptr);

    EXPECT_NE(platform::findWindowSystemFunction("user32", "AllowSetForegroundWindow"), nullptr);
    EXPECT_EQ(platform::findWindowSystemFunction("user32", "NoSuchFunctionAnywhere"), nullptr);
    EXPECT_EQ(platform::findWindowSystemFunction("no-such-library", "AllowSetForegroundWindow"), nullptr);
}

// The transport natives hand out the process id: one non-zero id, the same on every thread.
TEST(WindowsProcess, TheProcessIdIsOneIdOnEveryThread) {
    const uint32_t id = platform::currentProcessId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(std::async(std::launch::async, platform::currentProcessId).get(), id);
}

TEST(WindowsUser, TheInstanceTitleHoldsTheWindowsUserName) {
    const char* userName = std::getenv("USERNAME");
    ASSERT_NE(userName, nullptr);
    char name[512];
    ASSERT_TRUE(platform::effectiveUserName(name, sizeof name));
    EXPECT_STREQ(name, userName);
    char title[512];
    corvane::buildInstanceTitle(title, sizeof title);
    EXPECT_EQ(std::string(title), std::string("CorvaneApp:") + userName);

    char tooSmall[2] = "x";
    EXPECT_FALSE(platform::effectiveUserName(tooSmall, sizeof tooSmall));
    EXPECT_STREQ(tooSmall, "");
}

TEST(WindowsUser, TheUserIdIsTheUsersSecurityIdentifier) {
    char id[256];
    ASSERT_TRUE(platform::effectiveUserId(id, sizeof id));
    EXPECT_EQ(std::string(id).rfind("S-1-", 0), 0u) << id;
    char tooSmall[4] = "x";
    EXPECT_FALSE(platform::effectiveUserId(tooSmall, sizeof tooSmall));
    EXPECT_STREQ(tooSmall, "");
}

}  // namespace
