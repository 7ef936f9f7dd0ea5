#include "platform/process_exit.h"

#include <stdio.h>
#include <unistd.h>

namespace platform {

namespace {

// Writes out what stream holds unless another thread holds its lock: the run
// time's own exit flush takes no lock, and neither may this one wait for one.
void flushUnlessLocked(FILE* stream) {
    if (ftrylockfile(stream) != 0)
        return;
    fflush(stream);
    funlockfile(stream);
}

}  // namespace

void exitProcessImmediately(int exitCode) {
    flushUnlessLocked(stdout);
    flushUnlessLocked(stderr);
    // _exit skips exit processing; the kernel ends every thread of the process with it.
    _exit(exitCode);
}

}  // namespace platform
