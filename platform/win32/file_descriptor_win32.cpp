// Descriptor I/O through the C run-time library's numbered descriptors
// (_open, _lseeki64, _write, _close), with the Windows handle behind a
// descriptor for flushing and for what the file system knows about the file.
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/win32/crt_errno.h"
#include "platform/win32/reparse_tag.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// Sets errno to the run-time library's number for the calling thread's last
// Windows error and returns -1.
int failWithLastError() {
    errno = crtErrnoForWindowsError(GetLastError());
    return -1;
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

// A file handle closed when it goes out of scope, unless handed on.
class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (valid())
            CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
};

// Opens the existing file at path for reading and writing with the run-time
// library's default sharing (others may read and write), as _open(path,
// _O_RDWR | _O_BINARY) does, with extraFlags added.
HANDLE openExisting(const char* path, DWORD extraFlags) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | extraFlags, nullptr);
}

bool isSameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// A descriptor that owns handle from now on, or -1 (errno set; the handle
// stays with the caller).
int descriptorFor(OwnedHandle& handle) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDWR | _O_BINARY);
    if (descriptor >= 0)
        handle.release();
    return descriptor;
}

}  // namespace

int openForOverwrite(const char* path) {
    // The last component is opened as itself, a reparse point included, so
    // that one which names another file can be refused rather than followed.
    OwnedHandle asItself(openExisting(path, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!asItself.valid())
        return failWithLastError();
    BY_HANDLE_FILE_INFORMATION itself{};
    if (!GetFileInformationByHandle(asItself.get(), &itself))
        return failWithLastError();
    if ((itself.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return descriptorFor(asItself);

    FILE_ATTRIBUTE_TAG_INFO reparse{};
    if (!GetFileInformationByHandleEx(asItself.get(), FileAttributeTagInfo, &reparse, sizeof reparse))
        return failWithLastError();
    if (reparseTagNamesAnotherFile(reparse.ReparseTag)) {
        errno = ELOOP;
        return -1;
    }
    // Any other reparse point holds the file's own data, which the system's
    // filters (cloud synchronisation, deduplication, compression) present only
    // to an ordinary open. That second open follows whatever the name leads
    // to; it must be the very file opened above, or a link was put in its place
    // meanwhile, which is refused like any link.
    OwnedHandle ordinary(openExisting(path, 0));
    if (!ordinary.valid())
        return failWithLastError();
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!GetFileInformationByHandle(ordinary.get(), &opened))
        return failWithLastError();
    if (!isSameFile(itself, opened)) {
        errno = ELOOP;
        return -1;
    }
    return descriptorFor(ordinary);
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
        errno = crtErrnoForWindowsError(GetLastError());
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
        errno = crtErrnoForWindowsError(GetLastError());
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
        errno = crtErrnoForWindowsError(GetLastError());
        return false;
    }
    *time = toFileTime(written);
    return true;
}

}  // namespace platform
