#include "platform/posix/channel_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/system_error.h"

namespace platform::posix {

namespace {

// "/w-" and 16 hexadecimal digits: the name channelPath gives a socket.
constexpr std::size_t kChannelNameLength = 19;
constexpr std::size_t kSocketPathCapacity = sizeof(sockaddr_un::sun_path);
constexpr mode_t kPrivateMode = 0700;
constexpr const char* kRuntimeChannelName = "corvane";

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

std::string errorText(int error) {
    char text[256];
    if (platform::systemErrorText(error, text, sizeof text) == 0)
        std::snprintf(text, sizeof text, "error %d", error);
    return text;
}

bool tooLongForSockets(const std::string& folder) {
    return folder.size() + kChannelNameLength >= kSocketPathCapacity;
}

// An absolute path without empty, "." or ".." parts and without a trailing
// slash: "/a//b/./c/../" is "/a/b". Its last part is then the folder's own
// name, which opening without following links checks ("/x/link/" and
// "/x/link/." would lead through the link). ".." is taken against the part
// before it in the name; the plain name is what is checked and used after.
std::string plainFolderName(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string plain;
    for (const std::string& part : parts)
        plain += "/" + part;
    return plain.empty() ? "/" : plain;
}

// What stands at name in the folder parent (or at an absolute name), without
// following a link there: the descriptor then refers to the link itself. A
// path descriptor needs no permission on the folder, so a folder of ours that
// a umask left unreadable can still be checked and set right.
Descriptor openWithoutFollowing(int parent, const char* name) {
    return Descriptor(openat(parent, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// Why what info describes is not a real folder of the effective user; empty when it is.
std::string ownershipProblem(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "is not a folder";
    if (info.st_uid != geteuid())
        return "belongs to another user";
    return std::string();
}

std::string modeProblem(mode_t mode) {
    if ((mode & 0777) == kPrivateMode)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "has mode %03o, not 700", static_cast<unsigned>(mode & 0777));
    return text;
}

// Opens the user's runtime folder (a plain absolute name) when it is private:
// a real folder of the effective user with mode 0700. It is the system's, so
// it is only checked. An invalid descriptor, with the reason in *problem, otherwise.
Descriptor openRuntimeFolder(const std::string& path, std::string* problem) {
    Descriptor folder = openWithoutFollowing(AT_FDCWD, path.c_str());
    struct stat info;
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) {
        *problem = "cannot be read (" + errorText(errno) + ")";
        return Descriptor();
    }
    *problem = ownershipProblem(info);
    if (problem->empty())
        *problem = modeProblem(info.st_mode);
    return problem->empty() ? std::move(folder) : Descriptor();
}

// Why the program's own folder name in parent cannot hold the channels; empty
// when it can. When listening, a missing folder is made, and a folder of ours
// with another mode (made under a umask that took some of the owner's bits,
// or changed since) is set back to 0700.
std::string ownFolderProblem(int parent, const std::string& name, FolderUse use) {
    if (use == FolderUse::listen && mkdirat(parent, name.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return "cannot be made (" + errorText(errno) + ")";
    const Descriptor folder = openWithoutFollowing(parent, name.c_str());
    struct stat info;
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) {
        if (use == FolderUse::look && errno == ENOENT)
            return std::string();  // the first start that listens makes it
        return "cannot be read (" + errorText(errno) + ")";
    }
    if (std::string problem = ownershipProblem(info); !problem.empty())
        return problem;
    if (use == FolderUse::look || modeProblem(info.st_mode).empty())
        return std::string();
    // A path descriptor cannot change a mode, so the name is set and the
    // descriptor read again: the mode that counts is that of the folder checked.
    if (fchmodat(parent, name.c_str(), kPrivateMode, 0) != 0)
        return modeProblem(info.st_mode) + ", and cannot be set to 700 (" + errorText(errno) + ")";
    if (fstat(folder.get(), &info) != 0)
        return "cannot be read (" + errorText(errno) + ")";
    return modeProblem(info.st_mode);
}

// "corvane" in the user's runtime folder; empty, with the reason in *problem,
// when there is no private runtime folder or the channel folder in it is unusable.
std::string runtimeChannelFolder(const ChannelFolderPlaces& places, const std::string& userId, FolderUse use,
                                 std::string* problem) {
    const bool variableSet = places.runtimeFolder != nullptr && places.runtimeFolder[0] != '\0';
    std::string runtime;
    std::string label;  // how the runtime folder is named to the user
    if (variableSet) {
        label = std::string("XDG_RUNTIME_DIR (") + places.runtimeFolder + ")";
        if (places.runtimeFolder[0] != '/') {
            *problem = label + " is not an absolute path";
            return std::string();
        }
        runtime = plainFolderName(places.runtimeFolder);
    } else {
        runtime = plainFolderName(std::string(places.userRuntimeBase) + "/" + userId);
        label = "XDG_RUNTIME_DIR is not set and " + runtime;
    }
    std::string reason;
    const Descriptor folder = openRuntimeFolder(runtime, &reason);
    if (folder.get() < 0) {
        *problem = label + " " + reason;
        return std::string();
    }
    const std::string channels = (runtime == "/" ? std::string() : runtime) + "/" + kRuntimeChannelName;
    if (tooLongForSockets(channels))
        reason = "is too long a path for the sockets in it";
    else
        reason = ownFolderProblem(folder.get(), kRuntimeChannelName, use);
    if (!reason.empty()) {
        *problem = (variableSet ? "" : "XDG_RUNTIME_DIR is not set and ") + channels + " " + reason;
        return std::string();
    }
    return channels;
}

// Why <fallbackBase>/<name> cannot hold the channels; empty when it can.
std::string fallbackFolderProblem(const char* fallbackBase, const std::string& name, FolderUse use) {
    if (tooLongForSockets(std::string(fallbackBase) + "/" + name))
        return "is too long a path for the sockets in it";
    const Descriptor base(open(fallbackBase, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0)
        return "cannot be made (" + errorText(errno) + ")";
    return ownFolderProblem(base.get(), name, use);
}

}  // namespace

ChannelFolder userChannelFolder(const ChannelFolderPlaces& places, FolderUse use) {
    const std::string userId = std::to_string(static_cast<unsigned long>(geteuid()));
    std::string runtimeProblem;
    const std::string inRuntime = runtimeChannelFolder(places, userId, use, &runtimeProblem);
    if (!inRuntime.empty())
        return ChannelFolder{inRuntime, std::string()};
    const std::string name = "corvane-" + userId;
    const std::string fallbackProblem = fallbackFolderProblem(places.fallbackBase, name, use);
    const std::string fallback = std::string(places.fallbackBase) + "/" + name;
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

ChannelFolder userChannelFolder(FolderUse use) {
    return userChannelFolder(ChannelFolderPlaces{std::getenv("XDG_RUNTIME_DIR"), "/run/user", "/tmp"}, use);
}

}  // namespace platform::posix
