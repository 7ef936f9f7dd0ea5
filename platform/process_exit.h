// Ending the process while other threads may still run.
#pragma once

namespace platform {

// Ends the calling process at once with exitCode, without the run time's exit
// processing: no function registered with atexit and no destructor of a static
// object runs, in the program or in a library it has loaded (libcrypto's own
// clean-up included). Other threads stop where they are, so none of them can
// meet state that exit processing has torn down.
//
// First it writes out what the C standard output and standard error streams
// hold, the only C streams the program writes to; no other stream is flushed.
// A stream is flushed only while no other thread holds its lock, so a thread
// that holds one (stuck writing to a pipe that no one reads, say) never keeps
// the process from ending; what such a stream holds is lost.
//  - POSIX: a stream whose lock another thread holds at that moment is skipped.
//    The flush of a stream whose lock is free still waits for its own write,
//    as the run time's exit would.
//  - Windows: the run time cannot try a stream's lock, so each stream is
//    flushed on a thread of its own, waited for at most two seconds. When
//    both flushes finished, the loaded DLLs are still told of the detach, but
//    only once every other thread has ended (ExitProcess); otherwise the
//    process ends without telling them (TerminateProcess), as the run time's
//    own flush at the detach would wait on the same stream.
//
// Any thread may call it.
[[noreturn]] void exitProcessImmediately(int exitCode);

}  // namespace platform
