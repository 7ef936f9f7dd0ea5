#include "platform/posix/window_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/system_error.h"

namespace platform::posix {

namespace {

// "/w-" and 16 hexadecimal digits: the name channelPath gives a socket.
constexpr std::size_t kChannelNameLength = 19;
constexpr std::size_t kSocketPathCapacity = sizeof(sockaddr_un::sun_path);

std::string errorText(int error) {
    char text[256];
    if (platform::systemErrorText(error, text, sizeof text) == 0)
        std::snprintf(text, sizeof text, "error %d", error);
    return text;
}

// Why path cannot be a private folder of the effective user; empty when it can.
std::string privateFolderProblem(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return "cannot be read (" + errorText(errno) + ")";
    if (S_ISLNK(info.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "is not a folder";
    if (info.st_uid != geteuid())
        return "belongs to another user";
    if ((info.st_mode & 0777) != 0700) {
        char text[64];
        std::snprintf(text, sizeof text, "has mode %03o, not 700",
                      static_cast<unsigned>(info.st_mode & 0777));
        return text;
    }
    return std::string();
}

// Makes the folder for the sockets with mode 0700 unless something stands
// there already, then checks what stands there; empty when it can be used.
std::string channelFolderProblem(const std::string& folder) {
    if (folder.size() + kChannelNameLength >= kSocketPathCapacity)
        return "is too long a path for the sockets in it";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot be made (" + errorText(errno) + ")";
    return privateFolderProblem(folder);
}

// The folder in the user's runtime folder; empty, with the reason in *problem,
// when there is none or it is not private.
std::string runtimeChannelFolder(const char* runtimeFolder, std::string* problem) {
    if (runtimeFolder == nullptr || runtimeFolder[0] == '\0') {
        *problem = "XDG_RUNTIME_DIR is not set";
        return std::string();
    }
    const std::string runtime = runtimeFolder;
    if (runtime[0] != '/') {
        *problem = "XDG_RUNTIME_DIR (" + runtime + ") is not an absolute path";
        return std::string();
    }
    if (std::string reason = privateFolderProblem(runtime); !reason.empty()) {
        *problem = "XDG_RUNTIME_DIR (" + runtime + ") " + reason;
        return std::string();
    }
    const std::string folder = runtime + "/corvane";
    if (std::string reason = channelFolderProblem(folder); !reason.empty()) {
        *problem = folder + " " + reason;
        return std::string();
    }
    return folder;
}

}  // namespace

ChannelFolder userChannelFolder(const char* runtimeFolder, const char* fallbackBase) {
    std::string runtimeProblem;
    const std::string inRuntime = runtimeChannelFolder(runtimeFolder, &runtimeProblem);
    if (!inRuntime.empty())
        return ChannelFolder{inRuntime, std::string()};
    char name[64];
    std::snprintf(name, sizeof name, "/corvane-%lu", static_cast<unsigned long>(geteuid()));
    const std::string fallback = std::string(fallbackBase) + name;
    const std::string fallbackProblem = channelFolderProblem(fallback);
    if (fallbackProblem.empty())
        return ChannelFolder{fallback, std::string()};
    std::string problem = "no private folder for the window channel: " + runtimeProblem + ", and " +
                          fallback + " " + fallbackProblem;
    // One line, whatever the folder names hold.
    for (char& c : problem)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return ChannelFolder{std::string(), problem};
}

ChannelFolder userChannelFolder() {
    return userChannelFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

std::string channelPath(const std::string& folder, const std::string& className, const std::string& title) {
    // FNV-1a, 64 bits, over class, a zero byte and title.
    uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (unsigned char c : className)
        mix(c);
    mix(0);
    for (unsigned char c : title)
        mix(c);
    char name[32];
    std::snprintf(name, sizeof name, "/w-%016llx", static_cast<unsigned long long>(hash));
    return folder + name;
}

bool peerCredentials(int socketFd, PeerCredentials* out) {
    struct ucred credentials;
    socklen_t length = sizeof credentials;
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
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool waitReady(int fd, short events, int64_t deadlineMs) {
    for (;;) {
        const int64_t left = deadlineMs - monotonicMs();
        if (left < 0)
            return false;
        struct pollfd entry = {fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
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
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace platform::posix
