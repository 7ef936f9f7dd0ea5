// File-system helpers: descriptors, directories, the working directory, the
// temporary folder and drives. They work on the host's own paths and report
// failures by their results and errno, never by throwing. This header also
// brings the directory entry, the enumeration and the path-string rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/date_time.h"
#include "support/dir_iterator.h"
#include "support/file_entry.h"
#include "support/path_string.h"

namespace OSTKIT {

// The longest path (without its terminator) that makeDirs and makeDirsIn
// accept, base and path joined.
constexpr std::size_t kMaxMakeDirsPathLength = 1023;

// Forces the writes made through descriptor onto the disk. Non-zero when the
// flush succeeded; 0 for a descriptor that names no open file or a failed flush.
int flushFd(int descriptor);

// Stores the size of the open file in size and returns 1; 0 for a descriptor
// that names no open file.
int getFileSize(int descriptor, std::int64_t* size);

// Stores the last-write time of the open file (in Coordinated Universal Time)
// in time when given, and returns 1; -1 for a descriptor that names no open file.
int getFileWriteTime(int descriptor, DateTime* time);

// Creates the one directory path. 0, or -1 with errno set.
int makeDir(const char* path);

// makeDirsIn without a base.
int makeDirs(const char* path, int pathNamesFile);

// Creates the directory base/path with every missing parent; with
// pathNamesFile non-zero the path names a file and only its directory is
// created. A null or empty base leaves the path alone. Returns 0 when the
// directory exists afterwards (also when there is nothing to create), -1 with
// errno set otherwise: ENAMETOOLONG for a path beyond kMaxMakeDirsPathLength,
// EINVAL for a network path without a share. When a level cannot be created it
// prints "Failed with <level>, errno=<n>" to the standard error stream.
int makeDirsIn(const char* base, const char* path, int pathNamesFile);

// 1 when path exists and is a directory, else 0. One trailing separator is ignored.
int isDirectory(const char* path);

// Copies the temporary folder's path into buffer. 1, or 0 when it does not
// fit in size characters with its terminator.
int getTempDir(char* buffer, std::size_t size);

// Makes path the working directory (selecting its drive first where paths
// have drives). 0 changed; -2 when the drive cannot be selected; -1 when the
// directory cannot be entered.
int changeDir(const char* path);

// Looks for the first drive, A to Z, whose volume label equals label
// (ASCII case-insensitively). 1 with its letter stored in out; 0 (out
// untouched) when none carries it, as always on a host without drives.
int findDriveByVolumeLabel(const char* label, char* out);

}  // namespace OSTKIT
