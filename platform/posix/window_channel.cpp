/*
 * Helpers for the window channel: hashing a class and title into a socket path, reading the peer's
 * pid and uid, deadline-bounded non-blocking reads and writes, and connecting to a listening
 * socket. Each read and write retries on EINTR and waits through waitReady only when the socket
 * would block, against one absolute monotonic deadline shared by every pass.
 */
#include "platform/posix/window_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform::posix {

std::string channelPath(const std::string& folder, const std::string& className, const std::string& title) {
    // FNV-1a, 64 bits, over class, a zero byte and title.
    uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (unsigned char c : className)
        mix(c);
    // The zero byte keeps class "ab" with title "c" apart from class "a" with title "bc".
    mix(0);
    for (unsigned char c : title)
        mix(c);
    char name[32];  // its length is allowed for in the channel folder's limit
    // The name is "/w-" plus 16 hex digits, 19 characters, well inside 32.
    std::snprintf(name, sizeof name, "/w-%016llx", static_cast<unsigned long long>(hash));
    return folder + name;
}

bool peerCredentials(int socketFd, PeerCredentials* out) {
    struct ucred credentials;
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the credentials the peer had when it connected.
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    out->pid = credentials.pid;
    out->uid = credentials.uid;
    return true;
}

bool peerIsSameUser(const PeerCredentials& peer) {
    return peer.uid == geteuid();
}

int64_t monotonicMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncates: 2 s and 999999999 ns give 2999.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool waitReady(int fd, short events, int64_t deadlineMs) {
    for (;;) {
        // Recomputed each pass, so a signal or an early wake never extends the deadline.
        const int64_t left = deadlineMs - monotonicMs();
        if (left < 0)
            return false;
        struct pollfd entry = {fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        // Error or hang-up conditions also count as ready; the caller's next recv or send reports
        // them.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool readFully(int fd, void* buffer, size_t n, int64_t deadlineMs) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        const ssize_t got = recv(fd, bytes, n, MSG_DONTWAIT);
        if (got > 0) {
            bytes += got;
            n -= static_cast<size_t>(got);
            continue;
        }
        // Zero bytes means the peer closed before n bytes came.
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!waitReady(fd, POLLIN, deadlineMs))
            return false;
    }
    return true;
}

bool writeFully(int fd, const void* buffer, size_t n, int64_t deadlineMs) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE.
        const ssize_t put = send(fd, bytes, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (put > 0) {
            bytes += put;
            n -= static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!waitReady(fd, POLLOUT, deadlineMs))
            return false;
    }
    return true;
}

int connectChannel(const std::string& path) {
    struct sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero must fit in sun_path too.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A Unix-domain connect completes at once (the listener's queue takes it)
    // or fails at once; it never stays in progress.
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
        // Saved across close so the caller sees connect's errno, such as ENOENT or ECONNREFUSED.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace platform::posix
