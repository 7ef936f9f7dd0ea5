#include "platform/process_exit.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void exitProcessImmediately(int exitCode) {
    std::fflush(nullptr);
    // _exit skips exit processing; the kernel ends every thread of the process with it.
    _exit(exitCode);
}

}  // namespace platform
