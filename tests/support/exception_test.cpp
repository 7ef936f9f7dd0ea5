/*
 * Checks the exception classes: each one's code and formatted message, the fixed what() text, and
 * a per-thread record of the most recently constructed exception that currentException() returns.
 * Exceptions are thrown and caught as pointers made with new. The tests never delete them and read
 * them back after the catch, so they rely on recent ones staying alive. The WindowsException tests
 * build the expected message from platform::systemErrorText, so they hold on any host whose error
 * texts that helper supplies.
 */
#include "support/exception.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>

#include "platform/system_error.h"

namespace OSTKIT {
namespace {

// One row of the table: a label for the trace, a factory that builds the exception on the heap,
// and the code and message expected from it.
struct Expected {
    const char* name;
    Exception* (*make)();
    int code;
    std::string message;
};

TEST(ExceptionFamily, CodesAndMessages) {
    // Rows cover fixed messages, printf-style formatting and the constructors that take no code,
    // which the table expects to report 0. The "key 50% gone" row checks that text passed through
    // %s is not formatted a second time.
    const Expected cases[] = {
        {"array index", [] { return static_cast<Exception*>(new ArrayIndexException(-5, 100)); }, -2000,
         "Array Index Exception: size=-5, index=100"},
        {"iv size", [] { return static_cast<Exception*>(new InvalidIVSizeException(16, 8)); }, -1001,
         "Invalid IV Size, need 16, got 8"},
        {"null pointer", [] { return static_cast<Exception*>(new NullPointerException()); }, -2002,
         "NullPointerException"},
        {"null pointer text",
         [] { return static_cast<Exception*>(new NullPointerException("%s", "key 50% gone")); }, -2002,
         "NullPointerException: key 50% gone"},
        {"eof", [] { return static_cast<Exception*>(new EOFException()); }, 0, "EOF"},
        {"key size", [] { return static_cast<Exception*>(new InvalidKeySizeException()); }, -3,
         "Invalid key size"},
        {"cipher", [] { return static_cast<Exception*>(new InvalidCipherException()); }, -3,
         "Invalid cipher"},
        {"out of memory", [] { return static_cast<Exception*>(new OutOfMemoryError(4000000000u)); }, -2001,
         "Out of memory, need 4000000000 bytes."},
        {"interrupted", [] { return static_cast<Exception*>(new InterruptedException()); }, -2004,
         "Interrupted"},
        {"io with code", [] { return static_cast<Exception*>(new IOException(-101, "Buffer overflow")); },
         -101, "Buffer overflow"},
        {"io formatted",
         [] { return static_cast<Exception*>(new IOException("BIO_write error size=%d, result=%d", 8, -1)); },
         0, "BIO_write error size=8, result=-1"},
        {"generic", [] { return new Exception(-998, "Invalid Magic"); }, -998, "Invalid Magic"},
        {"generic no code", [] { return new Exception("Invalid key number: %u", 5000u); }, 0,
         "Invalid key number: 5000"},
    };
    // Besides code and message, each case checks that getMessage and message agree, that what() is
    // the same fixed string for every class, and that construction alone makes the object current.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exception* e = c.make();
        EXPECT_EQ(c.code, e->getCode());
        EXPECT_EQ(c.message, e->getMessage());
        EXPECT_STREQ(e->getMessage(), e->message());
        EXPECT_STREQ("Unknown exception", e->what());
        EXPECT_EQ(e, currentException());
    }
}

// An EOFException pointer is caught by a handler for IOException pointers, and it is still current
// after the handler ends.
TEST(ExceptionFamily, ThrownPointerIsCaughtAsItsClassAndStaysReadable) {
    Exception* caught = nullptr;
    try {
        throw new EOFException();
    } catch (IOException* e) {
        caught = e;
    }
    ASSERT_NE(nullptr, caught);
    EXPECT_STREQ("EOF", caught->getMessage());
    EXPECT_EQ(caught, currentException());
}

TEST(ExceptionFamily, CurrentIsTheMostRecentlyConstructedEvenWhileAnOlderOneIsHandled) {
    try {
        throw new IOException(-2, "first");
    } catch (...) {
        // The thrown object was the last one made, so it is what currentException returns at the
        // start of the handler.
        Exception* first = currentException();
        // Constructing another exception inside the handler replaces the current one, while the
        // first object stays readable.
        Exception* second = new IOException(-3, "second");
        EXPECT_EQ(second, currentException());
        EXPECT_STREQ("first", first->getMessage());
    }
}

TEST(ExceptionFamily, CurrentIsPerThread) {
    new IOException(1, "main thread");
    // Preset to a non-null marker so that a thread which never assigned seen cannot pass the
    // nullptr check.
    Exception* seen = reinterpret_cast<Exception*>(1);
    // A new thread sees nullptr although the main thread just made an exception, so the record is
    // per thread and starts empty.
    std::thread([&] { seen = currentException(); }).join();
    EXPECT_EQ(nullptr, seen);
}

TEST(ExceptionFamily, RethrowFromSlotKeepsTheSameObject) {
    Exception* original = nullptr;
    Exception* rethrown = nullptr;
    try {
        try {
            original = new IOException(-123, "Invalid magic");
            throw static_cast<IOException*>(original);
        } catch (...) {
            // Rethrowing the current pointer throws the same object typed as Exception*, so the
            // outer handler catches it through the base class.
            throw currentException();
        }
    } catch (Exception* e) {
        rethrown = e;
    }
    EXPECT_EQ(original, rethrown);
    EXPECT_EQ(-123, rethrown->getCode());
}

TEST(ExceptionFamily, MessagesAreCutAt8191Characters) {
    std::string longText(10000, 'x');
    // The 'y' at index 8190 is the last character kept, so the check fails if the cut falls one
    // character short or long.
    longText[8190] = 'y';
    auto* e = new IOException(0, "%s", longText.c_str());
    ASSERT_EQ(8191u, std::strlen(e->getMessage()));
    EXPECT_EQ(longText.substr(0, 8191), e->getMessage());
}

TEST(ExceptionFamily, AFormatIsAlwaysFormatted) {
    // Even a format with no arguments is formatted, so %% comes out as a single %.
    auto* e = new Exception(0, "100%% done");
    EXPECT_STREQ("100% done", e->getMessage());
}

TEST(ExceptionFamily, ManyFailuresKeepRecentExceptionsAlive) {
    // Far more exceptions than are retained: the recent ones must stay valid.
    Exception* recent[8] = {};
    // A ring of 8 slots indexed by i mod 8, so at the end recent holds failures 99992 through
    // 99999.
    for (int i = 0; i < 100000; ++i) {
        try {
            throw new IOException(i, "failure %d", i);
        } catch (...) {
            recent[i % 8] = currentException();
        }
    }
    for (int k = 0; k < 8; ++k) {
        // For k from 0 to 7 this is 99992 + k, the eight failures still held in recent.
        int i = 100000 - 8 + k;
        EXPECT_EQ(i, recent[i % 8]->getCode());
        EXPECT_EQ("failure " + std::to_string(i), recent[i % 8]->getMessage());
    }
}

TEST(ExceptionFamily, AStackObjectIsRecordedButNotRetained) {
    {
        IOException local(7, "local");
        // A stack object becomes current as well; when it goes out of scope the record is cleared.
        EXPECT_EQ(&local, currentException());
    }
    // The slot does not keep the ended object.
    EXPECT_EQ(nullptr, currentException());
    // A heap exception made afterwards is unaffected by the stack object's end.
    auto* e = new IOException(8, "heap");
    EXPECT_EQ(e, currentException());
    // Nor is a newer one by the end of an older stack object.
    {
        // An older stack object that ends after a newer heap object was made leaves the newer one
        // current.
        EOFException local;
        auto* newer = new IOException(9, "newer");
        EXPECT_EQ(newer, currentException());
    }
    EXPECT_EQ(9, currentException()->getCode());
}

TEST(ExceptionFamily, CopyStringIsAZeroTerminatedCopy) {
    char* copy = copyString("abc");
    EXPECT_STREQ("abc", copy);
    std::free(copy);
}

// Text the platform gives for an error code, used to build the expected WindowsException messages.
std::string systemText(int error) {
    char text[8192];
    platform::systemErrorText(error, text, sizeof text);
    return text;
}

// Variadic wrapper that lets the tests reach the WindowsException constructor taking a va_list.
WindowsException* makeWindowsException(int error, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    auto* e = new WindowsException(error, format, arguments);
    va_end(arguments);
    return e;
}

TEST(WindowsException, MessageIsCallerTextThenSystemText) {
    WindowsException* e = makeWindowsException(2, "open %s", "file.txt");
    EXPECT_EQ(2, e->getCode());
    // The message is the formatted caller text, then ": ", then the system text; the emptiness
    // check below makes sure this comparison involved real system text.
    EXPECT_EQ("open file.txt: " + systemText(2), e->getMessage());
    ASSERT_FALSE(systemText(2).empty());
}

TEST(WindowsException, UnknownErrorEndsWithColonSpace) {
    WindowsException* e = makeWindowsException(987654, "op");
    // For this error number there is no system text, so only the caller text and ": " remain.
    EXPECT_STREQ("op: ", e->getMessage());
}

TEST(WindowsException, CallerPartIsCutAt4095Characters) {
    std::string longText(5000, 'z');
    WindowsException* e = makeWindowsException(987654, "%s", longText.c_str());
    // The caller part is cut to 4095 characters before ": " is added; the system part is empty
    // here.
    EXPECT_EQ(std::string(4095, 'z') + ": ", e->getMessage());
}

TEST(WindowsException, ThrowLastWindowsErrorPicksTheClassByError) {
    const int denied = platform::accessDeniedError();
    for (int error : {2, denied}) {
        SCOPED_TRACE(error);
        WindowsException* caught = nullptr;
        try {
            // throwLastWindowsError reads the error set here; 2 must give a plain
            // WindowsException, the access-denied error an AccessDeniedException, both with the
            // same message layout.
            platform::setLastError(error);
            throwLastWindowsError("reading %s", "x");
        } catch (WindowsException* e) {
            caught = e;
        }
        ASSERT_NE(nullptr, caught);
        EXPECT_EQ(error, caught->getCode());
        EXPECT_EQ(error == denied, dynamic_cast<AccessDeniedException*>(caught) != nullptr);
        EXPECT_EQ("reading x: " + systemText(error), caught->getMessage());
    }
}

}  // namespace
}  // namespace OSTKIT
