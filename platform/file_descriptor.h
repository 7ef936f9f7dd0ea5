// Descriptor-based I/O on existing files: the run-time library's numbered
// descriptors (open, seek, write, flush to disk, close) and what the file
// system knows about an open file. Failures set errno (<cerrno>), so callers
// report them in the run-time library's terms. Descriptors belong to the
// process; any thread may use these functions on a descriptor it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

namespace platform {

// Opens an existing file for reading and writing, in binary mode. Never
// creates, truncates or extends the file, and uses the system's default
// sharing. A symbolic link as the last component of path (on Windows, a
// reparse point there that names another file: a link, a junction, a mount
// point) is refused, not followed; other reparse points are opened as an
// ordinary open would. Returns the descriptor (>= 0), or -1 with errno set
// (ENOENT for a missing file, EACCES for one that may not be written, ELOOP
// for a link, ...).
int openForOverwrite(const char* path);

// Moves the file position to offset bytes from the start of the file. Returns
// the new position, or -1 with errno set.
std::int64_t seekFromStart(int descriptor, std::int64_t offset);

// Writes count bytes at the file position. Returns the number written, which
// is less than count (with errno set) when the device runs out of space or
// fails, or -1 with errno set when nothing could be written.
std::int64_t writeBytes(int descriptor, const void* data, std::size_t count);

// Forces every write made through the descriptor onto the storage device and
// waits for it. False (errno set) for a descriptor that names no open file or
// when the device reports a failure.
bool flushToDisk(int descriptor);

// Closes the descriptor. Returns 0, or -1 with errno set.
int closeDescriptor(int descriptor);

// The size in bytes of the open file. False (errno set) for a descriptor that
// names no open file.
bool fileSizeOf(int descriptor, std::int64_t* size);

// The last-write time of the open file. False (errno set) for a descriptor
// that names no open file.
bool lastWriteTimeOf(int descriptor, FileTime* time);

}  // namespace platform
