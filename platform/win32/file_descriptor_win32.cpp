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

// The run-time library's number for a Windows error of opening a file, the
// one its own _open sets for the errors that opening an existing file meets.
int errnoForOpenError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EINVAL;
    }
}

// A file handle closed when it goes out of scope, unless handed on.
class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
};

}  // namespace

int openForOverwrite(const char* path) {
    // What _open(path, _O_RDWR | _O_BINARY) does (read-write, existing file,
    // default sharing: others may read and write), except that a reparse point
    // is opened itself rather than its target, so that a link can be refused.
    OwnedHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        errno = errnoForOpenError(GetLastError());
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information)) {
        errno = errnoForOpenError(GetLastError());
        return -1;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        errno = ELOOP;
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDWR | _O_BINARY);
    if (descriptor >= 0)
        file.release();  // the descriptor owns it now
    return descriptor;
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
