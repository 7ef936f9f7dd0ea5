// WindowsException and throwLastWindowsError over real failures of Windows
// calls: the system's own error numbers and its own texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/directory_search.h"
#include "platform/file_descriptor.h"
#include "platform/system_error.h"
#include "support/exception.h"
#include "tests/support/temp_folder.h"

namespace OSTKIT {
namespace {

constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;

// Runs throwLastWindowsError("<what> %s", subject) right after a failed call
// and returns what it threw.
WindowsException* thrownFor(const char* what, const std::string& subject) {
    try {
        throwLastWindowsError("%s %s", what, subject.c_str());
    } catch (WindowsException* e) {
        return e;
    }
    return nullptr;
}

// The system's text follows the caller's text and ": " as the system gives
// it, line end included.
void expectSystemTextAfter(const std::string& callerText, const WindowsException* e) {
    const std::string message = e->getMessage();
    ASSERT_EQ(message.compare(0, callerText.size() + 2, callerText + ": "), 0) << message;
    const std::string systemText = message.substr(callerText.size() + 2);
    EXPECT_GT(systemText.size(), 2u) << message;
    EXPECT_EQ(systemText.substr(systemText.size() - 2), "\r\n") << message;
}

TEST(WindowsErrors, AMissingFileIsError2WithTheSystemsText) {
    TempFolder folder;
    const std::string missing = folder / "missing.txt";
    platform::FoundFile found{};
    ASSERT_EQ(platform::startDirectorySearch(missing.c_str(), &found), nullptr);
    WindowsException* e = thrownFor("Searching", missing);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getCode(), kFileNotFound);
    EXPECT_EQ(dynamic_cast<AccessDeniedException*>(e), nullptr);
    expectSystemTextAfter("Searching " + missing, e);
}

TEST(WindowsErrors, ARefusedAccessIsError5AsAnAccessDeniedException) {
    // Windows refuses to open a directory as a file with "access denied".
    TempFolder folder;
    ASSERT_EQ(platform::openForOverwrite(folder.path().string().c_str()), -1);
    WindowsException* e = thrownFor("Opening", folder.path().string());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getCode(), kAccessDenied);
    EXPECT_NE(dynamic_cast<AccessDeniedException*>(e), nullptr);
    expectSystemTextAfter("Opening " + folder.path().string(), e);
    EXPECT_EQ(platform::accessDeniedError(), kAccessDenied);
}

TEST(WindowsErrors, TheSystemTextFillsTheRoomAfterACutCallerText) {
    const std::string longText(5000, 'z');
    for (int error : {kFileNotFound, kAccessDenied}) {
        platform::setLastError(error);
        WindowsException* e = thrownFor("", longText);
        ASSERT_NE(e, nullptr);
        const std::string message = e->getMessage();
        // "%s %s" with an empty first part: a blank, then the 'z's, cut at 4095 characters.
        const std::string callerPart = " " + std::string(4094, 'z');
        expectSystemTextAfter(callerPart, e);
        EXPECT_EQ(e->getCode(), error);
    }
}

TEST(WindowsErrors, AnErrorWithoutSystemTextEndsWithColonAndBlank) {
    platform::setLastError(0x7ffffffe);
    WindowsException* e = thrownFor("Unknown", "error");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->getMessage(), "Unknown error: ");
    EXPECT_EQ(e->getCode(), 0x7ffffffe);
}

}  // namespace
}  // namespace OSTKIT
