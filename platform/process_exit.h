// Ending the process while other threads may still run.
#pragma once

namespace platform {

// Flushes the C standard streams, then ends the calling process at once with
// exitCode, without the run time's exit processing: no function registered
// with atexit and no destructor of a static object runs, in the program or in
// a library it has loaded (libcrypto's own clean-up included). Other threads
// stop where they are, so none of them can meet state that exit processing
// has torn down (on Windows the loaded DLLs are still told of the detach, but
// only once every other thread has ended). Any thread may call it.
[[noreturn]] void exitProcessImmediately(int exitCode);

}  // namespace platform
