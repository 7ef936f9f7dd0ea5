// Overwriting the contents of an existing file in place, pass after pass, with
// progress reports that can stop the job.
#pragma once

#include <cstdint>

namespace corvane {

// Receives the caller's user pointer unchanged and the share of the whole job
// done so far, 1 to 100. Answering 0 stops the job; any other value lets it go on.
typedef int (*ShredProgressCallback)(void* user, int percent);

// shredFile's result when the progress callback answered 0.
constexpr int kShredStopped = -4;

// Overwrites the bytes of the existing file at path (handed to the file system
// unchanged) passes times, 0 being taken as 1. Each pass writes one byte value
// over the whole file: 0xF6, 0x00, 0xFF, a clock byte, 0xFF, 0x00, then a
// clock byte for every further pass (the low 8 bits of the system's
// millisecond tick count when the pass starts). The file is flushed to disk
// after every pass.
//
// With a progress callback, each new whole percentage of the job is reported
// once, rising over all passes; 0 is never reported, a value may be skipped,
// and 100 comes exactly once, after the last pass has been flushed.
//
// The file keeps its name and place: nothing is created, truncated, renamed or
// deleted, and the job never makes the file larger than it was when the job
// started. The bytes overwritten are those of that size, as far as the file
// still holds them: before each chunk the job looks at the file's size and
// writes only what is still there, and once it meets the end it writes nothing
// more in that pass. The look and the write are not one step, so a cut by
// another writer that falls between them lets that one write extend the file
// again to the write's end (at most the starting size; the gap reads as zeros,
// none of the old bytes come back); otherwise a file cut short is not grown back.
// Progress is reported as if the file had kept its size. A
// symbolic link (on Windows, a reparse point that names another file: a link,
// a junction, a mount point) as the last component of path is refused, not
// followed.
//
// Returns 0 when the job ran to its end, and when there was nothing to
// overwrite (the file is empty); the negated errno when the file cannot be
// opened (-ELOOP for a link), a write falls short or the data cannot be flushed
// to disk (no further pass then); kShredStopped when the callback answered 0,
// even at 100. Throws nothing; blocks the calling thread, on which the
// callback runs, until the job ends. Calls on different files may run at once.
int shredFile(const char* path, std::uint32_t passes, ShredProgressCallback progress, void* user);

}  // namespace corvane
