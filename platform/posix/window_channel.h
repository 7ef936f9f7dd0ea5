// The POSIX channel behind hidden windows: each findable window listens on a
// Unix-domain socket in a folder that only its user can reach (channel_folder.h),
// named after its class and title. Internal to the POSIX window system.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::posix {

// The socket path for a class and title in the given folder. The name is a
// hash of both (the socket name has a small length limit); the full class and
// title travel with every request and are checked by the receiver.
std::string channelPath(const std::string& folder, const std::string& className, const std::string& title);

// Credentials of the process at the other end of a connected socket.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
bool peerCredentials(int socketFd, PeerCredentials* out);

// True when the peer runs as the calling process's effective user.
bool peerIsSameUser(const PeerCredentials& peer);

// Milliseconds of the system-wide monotonic clock.
int64_t monotonicMs();

// Waits until fd is ready for `events` (POLLIN/POLLOUT) or the deadline (a
// monotonicMs value) passes. True when ready.
bool waitReady(int fd, short events, int64_t deadlineMs);

// Reads exactly n bytes before the deadline. False on end of data, error or time-out.
bool readFully(int fd, void* buffer, size_t n, int64_t deadlineMs);

// Writes exactly n bytes before the deadline, without raising SIGPIPE when the
// peer has gone. False on error or time-out.
bool writeFully(int fd, const void* buffer, size_t n, int64_t deadlineMs);

// Connects a non-blocking, close-on-exec stream socket to path. Returns the
// descriptor, or -1 (errno set) when nobody listens there.
int connectChannel(const std::string& path);

// The request a sender writes: a fixed header, then the class and the title.
struct RequestHeader {
    char magic[4];  // "CVW1"
    uint32_t classLength;
    uint32_t titleLength;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
};
constexpr char requestMagic[4] = {'C', 'V', 'W', '1'};
constexpr uint32_t maxNameLength = 4096;

// The receiver's answers: `taken` as soon as the message is accepted for
// delivery, then `answered` with the procedure's result; `refused` instead of
// both when the class or title is not the receiver's.
enum ReplyCode : char { replyTaken = 'T', replyAnswered = 'A', replyRefused = 'R' };

}  // namespace platform::posix
