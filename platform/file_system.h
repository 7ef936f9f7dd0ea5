// Directories, the working directory, drives and the temporary folder of the
// host's file system, and how the host spells its paths. Paths are narrow,
// NUL-terminated strings in the host's own spelling. Failures set errno
// (<cerrno>). Any thread may call these functions; the working directory and
// drive are shared by the whole process.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// How the host's file system spells paths.
struct PathConventions {
    char separator;           // the separator the host writes between components
    char alternateSeparator;  // a second character also read as a separator, or '\0'
    bool driveLetters;        // a path may start with a drive, "X:"
    bool networkShares;       // a path may start with a pair of separators, server and share
    const char* everyEntry;   // the last path component that makes a directory search yield every entry
};

const PathConventions& hostPathConventions();

// Creates one directory (not its parents), with the host's default access
// for new directories. Returns 0, or -1 with errno set (EEXIST when the path
// exists already, ENOENT when its parent does not).
int makeDirectory(const char* path);

// True when path exists and is a directory (following symbolic links).
bool isExistingDirectory(const char* path);

// Makes path the process's working directory. Returns 0, or -1 with errno set.
int changeWorkingDirectory(const char* path);

// Makes drive number driveNumber (1 for A to 26 for Z) the process's current
// drive. False when the drive does not exist or the host has no drives.
bool selectDrive(int driveNumber);

// Copies the volume label of the root of drive driveLetter ('A' to 'Z') into
// label (NUL-terminated, capacity characters including the terminator). False
// when the drive does not exist, cannot be queried, its label does not fit, or
// the host has no drives.
bool driveVolumeLabel(char driveLetter, char* label, std::size_t capacity);

// The folder in which the user's programs keep temporary files, as the user's
// environment names it (TMPDIR on POSIX, TEMP on Windows), or the host's usual
// default when it names none.
std::string temporaryDirectory();

}  // namespace platform
