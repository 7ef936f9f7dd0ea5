#include "platform/process_exit.h"

#include <cstdio>

#include "platform/win32/windows_api.h"

namespace platform {

void exitProcessImmediately(int exitCode) {
    std::fflush(nullptr);
    // ExitProcess skips the run time's exit processing of the program and ends
    // every other thread before any library is told of the detach, so what the
    // libraries then tear down no thread can use any more.
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace platform
