/*
 * Maps a Windows error code to the errno of the C run-time library. The table of listed codes is
 * searched first, then two ranges of codes that each give one errno, and every other code gives
 * EINVAL. The table is constant and nothing else is shared, so the result depends only on the code
 * passed in.
 */
#include "platform/win32/crt_errno.h"

#include <cerrno>

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// One listed Windows code and the errno it maps to.
struct ErrorToErrno {
    DWORD error;
    int errnoValue;
};

// The run-time library's table, in the order of the codes.
constexpr ErrorToErrno kListedErrors[] = {
    {ERROR_INVALID_FUNCTION, EINVAL},       // 1
    {ERROR_FILE_NOT_FOUND, ENOENT},         // 2
    {ERROR_PATH_NOT_FOUND, ENOENT},         // 3
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},    // 4
    {ERROR_ACCESS_DENIED, EACCES},          // 5
    {ERROR_INVALID_HANDLE, EBADF},          // 6
    {ERROR_ARENA_TRASHED, ENOMEM},          // 7
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},      // 8
    {ERROR_INVALID_BLOCK, ENOMEM},          // 9
    {ERROR_BAD_ENVIRONMENT, E2BIG},         // 10
    {ERROR_BAD_FORMAT, ENOEXEC},            // 11
    {ERROR_INVALID_ACCESS, EINVAL},         // 12
    {ERROR_INVALID_DATA, EINVAL},           // 13
    {ERROR_INVALID_DRIVE, ENOENT},          // 15
    {ERROR_CURRENT_DIRECTORY, EACCES},      // 16
    {ERROR_NOT_SAME_DEVICE, EXDEV},         // 17
    {ERROR_NO_MORE_FILES, ENOENT},          // 18
    {ERROR_LOCK_VIOLATION, EACCES},         // 33
    {ERROR_BAD_NETPATH, ENOENT},            // 53
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},  // 65
    {ERROR_BAD_NET_NAME, ENOENT},           // 67
    {ERROR_FILE_EXISTS, EEXIST},            // 80
    {ERROR_CANNOT_MAKE, EACCES},            // 82
    {ERROR_FAIL_I24, EACCES},               // 83
    {ERROR_INVALID_PARAMETER, EINVAL},      // 87
    {ERROR_NO_PROC_SLOTS, EAGAIN},          // 89
    {ERROR_DRIVE_LOCKED, EACCES},           // 108
    {ERROR_BROKEN_PIPE, EPIPE},             // 109
    {ERROR_DISK_FULL, ENOSPC},              // 112
    {ERROR_INVALID_TARGET_HANDLE, EBADF},   // 114
    {ERROR_WAIT_NO_CHILDREN, ECHILD},       // 128
    {ERROR_CHILD_NOT_COMPLETE, ECHILD},     // 129
    {ERROR_DIRECT_ACCESS_HANDLE, EBADF},    // 130
    {ERROR_NEGATIVE_SEEK, EINVAL},          // 131
    {ERROR_SEEK_ON_DEVICE, EACCES},         // 132
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},       // 145
    {ERROR_NOT_LOCKED, EACCES},             // 158
    {ERROR_BAD_PATHNAME, ENOENT},           // 161
    {ERROR_MAX_THRDS_REACHED, EAGAIN},      // 164
    {ERROR_LOCK_FAILED, EACCES},            // 167
    {ERROR_ALREADY_EXISTS, EEXIST},         // 183
    {ERROR_FILENAME_EXCED_RANGE, ENOENT},   // 206
    {ERROR_NESTING_NOT_ALLOWED, EAGAIN},    // 215
    {ERROR_NOT_ENOUGH_QUOTA, ENOMEM},       // 1816
};

}  // namespace

// This is a linear search in which the first matching entry wins. Order matters only where a code
// falls both in the table and in a range. For example, 33 lies in the 19 to 36 range but is found
// in the table first, which gives the same EACCES.
int crtErrnoForWindowsError(std::uint32_t error) {
    for (const ErrorToErrno& listed : kListedErrors) {
        if (listed.error == error)
            return listed.errnoValue;
    }
    // Two ranges besides the table: media that refuse access (write-protected,
    // not ready, sharing and lock failures, ...) and executables that cannot be
    // loaded.
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_SHARING_BUFFER_EXCEEDED)  // 19 to 36
        return EACCES;
    // Code 32, which is not listed, falls in the first range and gives EACCES. Every code from 188
    // to 202 gives ENOEXEC, since none of them is listed.
    if (error >= ERROR_INVALID_STARTING_CODESEG && error <= ERROR_INFLOOP_IN_RELOC_CHAIN)  // 188 to 202
        return ENOEXEC;
    // This covers 0, 14 and every code above 1816. For example, code 14 is neither listed nor in a
    // range, so it gives EINVAL.
    return EINVAL;
}

}  // namespace platform
