#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_time_posix.h"

namespace platform {

int openForOverwrite(const char* path) {
    // O_NOFOLLOW: a link planted under the name must not lead the writes to
    // its target; open() fails with ELOOP instead.
    int descriptor;
    do {
        descriptor = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::int64_t seekFromStart(int descriptor, std::int64_t offset) {
    return lseek(descriptor, static_cast<off_t>(offset), SEEK_SET);
}

std::int64_t writeBytes(int descriptor, const void* data, std::size_t count) {
    // write() may store fewer bytes than asked without any fault (a signal, a
    // pipe); keep going until everything is written or the system refuses.
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t result = write(descriptor, bytes + written, count - written);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return written == 0 ? -1 : static_cast<std::int64_t>(written);
        }
        if (result == 0) {
            errno = ENOSPC;
            return static_cast<std::int64_t>(written);
        }
        written += static_cast<std::size_t>(result);
    }
    return static_cast<std::int64_t>(written);
}

bool flushToDisk(int descriptor) {
    return fsync(descriptor) == 0;
}

int closeDescriptor(int descriptor) {
    return close(descriptor);
}

bool fileSizeOf(int descriptor, std::int64_t* size) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return false;
    *size = status.st_size;
    return true;
}

bool lastWriteTimeOf(int descriptor, FileTime* time) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return false;
    *time = fileTimeFromTimespec(status.st_mtim);
    return true;
}

}  // namespace platform
