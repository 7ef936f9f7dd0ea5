// The program's end on Windows while other threads still take and release the
// buffer pool's lock, as the VM's threads may when the message loop ends: the
// process ends with the given code, and what the C streams held is written.
//
// No stream lock is held here, so the exit flushes both streams and ends
// through ExitProcess, whose detach lets the run time write out the streams
// again: under Wine, whose msvcrt does that, the text below appears even
// without the exit's own flush, and this test cannot show that flush. The
// cases of ProgramExitStreamsTest that hold a stream's lock end the process
// without the detach, where only that flush writes the other stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "launcher/launcher.h"
#include "support/mutex.h"

namespace {

[[noreturn]] void exitWhileThreadsTakeTheLock() {
    // Fully buffered, so that the line below reaches the stream only through the exit's flush.
    static char buffer[4096];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    std::atomic<int> started{0};
    for (int n = 0; n < 4; ++n) {
        std::thread([&started] {
            started.fetch_add(1);
            for (;;) {
                OSTKIT::MutexLock hold(OSTKIT::g_bufferPoolMutex);
            }
        }).detach();
    }
    while (started.load() < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::fputs("written before the exit", stderr);
    corvane::exitProgram(7);
}

TEST(WindowsProgramExit, EndsWithItsCodeAndFlushedStreamsWhileThreadsRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileThreadsTakeTheLock(), ::testing::ExitedWithCode(7), "written before the exit");
}

}  // namespace
