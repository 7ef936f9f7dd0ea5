// Descriptor I/O through the C run-time library's numbered descriptors
// (_open, _lseeki64, _write, _close), with the Windows handle behind a
// descriptor for flushing and for what the file system knows about the file.
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// The run-time library's number for the calling thread's last Windows error,
// for the few errors that flushing and querying a file can meet.
int errnoForLastError() {
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// The Windows handle behind a descriptor, or null (errno EBADF) for a
// descriptor that names no open file. Negative descriptors never reach the
// run-time library, whose parameter checks may end the process.
HANDLE handleOf(int descriptor) {
    if (descriptor < 0) {
        errno = EBADF;
        return nullptr;
    }
    const intptr_t handle = _get_osfhandle(descriptor);
    if (handle == -1 || handle == 0) {
        errno = EBADF;
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

int openForOverwrite(const char* path) {
    // Read-write without text translation; no _O_CREAT, no _O_TRUNC. The
    // run-time library opens with the default sharing (others may read and write).
    return _open(path, _O_RDWR | _O_BINARY);
}

std::int64_t seekFromStart(int descriptor, std::int64_t offset) {
    if (descriptor < 0) {
        errno = EBADF;
        return -1;
    }
    return _lseeki64(descriptor, offset, SEEK_SET);
}

std::int64_t writeBytes(int descriptor, const void* data, std::size_t count) {
    if (descriptor < 0) {
        errno = EBADF;
        return -1;
    }
    // _write takes an unsigned int and answers an int: write in pieces that
    // fit both. A short write means the device is full or failing.
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < count) {
        const std::size_t left = count - written;
        const unsigned piece = left > INT_MAX ? INT_MAX : static_cast<unsigned>(left);
        const int result = _write(descriptor, bytes + written, piece);
        if (result < 0)
            return written == 0 ? -1 : static_cast<std::int64_t>(written);
        written += static_cast<std::size_t>(result);
        if (static_cast<unsigned>(result) < piece) {
            errno = ENOSPC;
            break;
        }
    }
    return static_cast<std::int64_t>(written);
}

bool flushToDisk(int descriptor) {
    const HANDLE handle = handleOf(descriptor);
    if (handle == nullptr)
        return false;
    if (!FlushFileBuffers(handle)) {
        errno = errnoForLastError();
        return false;
    }
    return true;
}

int closeDescriptor(int descriptor) {
    if (descriptor < 0) {
        errno = EBADF;
        return -1;
    }
    return _close(descriptor);
}

bool fileSizeOf(int descriptor, std::int64_t* size) {
    const HANDLE handle = handleOf(descriptor);
    if (handle == nullptr)
        return false;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(handle, &high);
    // INVALID_FILE_SIZE is also a valid low word; only the error tells.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        errno = errnoForLastError();
        return false;
    }
    *size = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    return true;
}

bool lastWriteTimeOf(int descriptor, FileTime* time) {
    const HANDLE handle = handleOf(descriptor);
    if (handle == nullptr)
        return false;
    FILETIME written{};
    if (!GetFileTime(handle, nullptr, nullptr, &written)) {
        errno = errnoForLastError();
        return false;
    }
    *time = toFileTime(written);
    return true;
}

}  // namespace platform
