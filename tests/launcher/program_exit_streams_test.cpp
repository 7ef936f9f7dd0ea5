// The C standard streams at the program's end. The exit writes out what stdout
// and stderr hold, but waits for no stream lock that another thread holds: a
// thread stuck inside a write to a stream (to a pipe whose reader stalled)
// must not keep the process from ending. In a child process, the written
// stream is sent to a file and fully buffered, so that its text reaches the
// file only through the exit's flush, while another thread takes the lock of
// the other stream and keeps it.
//
// On Windows a lock held by another thread makes the exit end the process
// without the run time's detach, so there only the exit's own flush writes the
// other stream. With no lock held the process ends through the detach, at
// which Wine's run time writes out the streams itself: under Wine the first
// case cannot show the exit's flush.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "launcher/launcher.h"
#include "platform/module_loader.h"

namespace {

enum class Stream { kNone, kStdout, kStderr };

std::FILE* streamOf(Stream stream) {
    return stream == Stream::kStdout ? stdout : stderr;
}

#ifdef _WIN32
// The lock function of the run time that owns the streams (msvcrt.dll), not
// the _lock_file of mingw-w64's own library: that one takes a stream's lock by
// the number that Windows's msvcrt gives it, which Wine's msvcrt numbers
// otherwise, so under Wine it would hold some other lock.
using LockFileFunction = void (*)(std::FILE*);

LockFileFunction runTimeLockFile() {
    char path[1024];
    if (platform::moduleFilePathContaining(stderr, path, sizeof path) == 0)
        return nullptr;
    return reinterpret_cast<LockFileFunction>(
        platform::findFunction(platform::loadLibrary(path), "_lock_file"));
}
#endif

// Takes stream's lock, as the run time's own functions take it; false when it cannot.
bool lockStream(std::FILE* stream) {
#ifdef _WIN32
    const LockFileFunction lockFile = runTimeLockFile();
    if (lockFile == nullptr)
        return false;
    lockFile(stream);
#else
    flockfile(stream);
#endif
    return true;
}

constexpr int kExitCode = 7;
// The child ends itself with this code when the exit has not ended it in time,
// so that a hang fails the test instead of holding the run.
constexpr int kHungCode = 99;
constexpr auto kHangBound = std::chrono::seconds(20);
constexpr int kNoOutputFileCode = 98;
constexpr int kNoLockCode = 97;
constexpr char kWrittenText[] = "written before the exit";

[[noreturn]] void exitWhileAnotherThreadHoldsALock(Stream written, Stream locked,
                                                   const std::string& outputPath) {
    std::thread([] {
        std::this_thread::sleep_for(kHangBound);
        std::_Exit(kHungCode);
    }).detach();
    std::FILE* stream = streamOf(written);
    if (std::freopen(outputPath.c_str(), "w", stream) == nullptr)
        std::_Exit(kNoOutputFileCode);
    static char buffer[4096];
    std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    std::fputs(kWrittenText, stream);
    if (locked != Stream::kNone) {
        std::atomic<bool> held{false};
        std::thread([&held, lockedStream = streamOf(locked)] {
            if (!lockStream(lockedStream))
                std::_Exit(kNoLockCode);
            held.store(true);
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }).detach();
        while (!held.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    corvane::exitProgram(kExitCode);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ProgramExitStreamsTest, EndsWithItsCodeAndFlushesTheStreamsWhoseLockIsFree) {
    struct Case {
        const char* name;
        Stream written;
        Stream locked;
    };
    const Case cases[] = {
        {"stdout, no lock held", Stream::kStdout, Stream::kNone},
        {"stdout while stderr's lock is held", Stream::kStdout, Stream::kStderr},
        {"stderr while stdout's lock is held", Stream::kStderr, Stream::kStdout},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // In the folder the test runs in, so that no other run meets the file.
        const std::string outputPath = "program_exit_streams_" + std::to_string(i) + ".out";
        std::remove(outputPath.c_str());
        EXPECT_EXIT(exitWhileAnotherThreadHoldsALock(c.written, c.locked, outputPath),
                    ::testing::ExitedWithCode(kExitCode), "");
        EXPECT_EQ(readFile(outputPath), kWrittenText);
        std::remove(outputPath.c_str());
    }
}

}  // namespace
