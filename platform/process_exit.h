// Ending the process while other threads may still run.
#pragma once

namespace platform {

// Flushes the C standard streams, then ends the calling process at once with
// exitCode. None of the process's exit processing runs: no function registered
// with atexit and no destructor of a static object, in the program or in any
// library it has loaded (libcrypto's own clean-up included). Other threads stop
// where they are, so none of them can meet state that exit processing has torn
// down. Any thread may call it.
[[noreturn]] void exitProcessImmediately(int exitCode);

}  // namespace platform
