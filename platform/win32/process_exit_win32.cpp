#include "platform/process_exit.h"

#include <cstdio>
#include <iterator>

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// How long the exit waits for the flushes of the standard streams. Writing out
// a stream's buffer takes far less; a flush still running by then waits for a
// lock that another thread holds, or for a write that may never complete.
constexpr DWORD kFlushWaitMs = 2000;

DWORD WINAPI flushStream(void* stream) {
    std::fflush(static_cast<std::FILE*>(stream));
    return 0;
}

// Flushes stdout and stderr, each on a thread of its own, since the run time
// has no way to try a stream's lock; true when both flushes ran and finished
// in time. A flush left waiting ends with the process. (Called under the
// loader lock, the threads cannot start and the wait simply runs out.)
bool flushStandardStreams() {
    std::FILE* const streams[] = {stdout, stderr};
    HANDLE flushers[2];
    DWORD started = 0;
    for (std::FILE* stream : streams) {
        HANDLE flusher = CreateThread(nullptr, 0, flushStream, stream, 0, nullptr);
        if (flusher != nullptr)
            flushers[started++] = flusher;
    }
    if (started == 0)
        return false;
    const DWORD waited = WaitForMultipleObjects(started, flushers, TRUE, kFlushWaitMs);
    return started == std::size(streams) && waited < WAIT_OBJECT_0 + started;
}

}  // namespace

void exitProcessImmediately(int exitCode) {
    if (flushStandardStreams()) {
        // ExitProcess skips the run time's exit processing of the program and
        // ends every other thread before any library is told of the detach, so
        // what the libraries then tear down no thread can use any more.
        ExitProcess(static_cast<UINT>(exitCode));
    }
    // A stream is stuck. The run time, told of the detach, writes out what the
    // streams hold once more, and takes no notice of a lock that an ended
    // thread left behind (Wine's msvcrt does both): a write that never
    // completes, to a pipe that no one reads, would hold the process there for
    // ever. TerminateProcess ends it without telling any library; should it
    // fail, ExitProcess still ends the process.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace platform
