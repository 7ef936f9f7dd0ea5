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

// The state of one of the program's own channel folders: why it cannot hold
// the channels (empty when it can), and whether it is missing, which only
// looking leaves it (a start that listens makes it).
struct OwnFolder {
    std::string problem;
    bool missing = false;
};

// The program's own folder name in parent. When listening, a missing folder is
// made, and a folder of ours with another mode (made under a umask that took
// some of the owner's bits, or changed since) is set back to 0700.
OwnFolder ownFolder(int parent, const std::string& name, FolderUse use) {
    if (use == FolderUse::listen && mkdirat(parent, name.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return {"cannot be made (" + errorText(errno) + ")"};
    const Descriptor folder = openWithoutFollowing(parent, name.c_str());
    struct stat info;
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) {
        if (use == FolderUse::look && errno == ENOENT)
            return {std::string(), true};
        return {"cannot be read (" + errorText(errno) + ")"};
    }
    if (std::string problem = ownershipProblem(info); !problem.empty())
        return {problem};
    if (use == FolderUse::look || modeProblem(info.st_mode).empty())
        return {};
    // A path descriptor cannot change a mode, so the name is set and the
    // descriptor read again: the mode that counts is that of the folder checked.
    if (fchmodat(parent, name.c_str(), kPrivateMode, 0) != 0)
        return {modeProblem(info.st_mode) + ", and cannot be set to 700 (" + errorText(errno) + ")"};
    if (fstat(folder.get(), &info) != 0)
        return {"cannot be read (" + errorText(errno) + ")"};
    return {modeProblem(info.st_mode)};
}

// One place for the channels: its path, why it cannot hold them (empty when
// it can), and whether it is missing (only when looking).
struct Candidate {
    std::string path;
    std::string problem;
    bool missing = false;

    bool usable() const { return problem.empty(); }
};

// "corvane" in the user's runtime folder. Its problem names the runtime folder
// when there is no private one, else the channel folder.
Candidate runtimeChannelFolder(const ChannelFolderPlaces& places, const std::string& userId, FolderUse use) {
    const bool variableSet = places.runtimeFolder != nullptr && places.runtimeFolder[0] != '\0';
    std::string runtime;
    std::string label;  // how the runtime folder is named to the user
    if (variableSet) {
        label = std::string("XDG_RUNTIME_DIR (") + places.runtimeFolder + ")";
        if (places.runtimeFolder[0] != '/')
            return {std::string(), label + " is not an absolute path"};
        runtime = plainFolderName(places.runtimeFolder);
    } else {
        runtime = plainFolderName(std::string(places.userRuntimeBase) + "/" + userId);
        label = "XDG_RUNTIME_DIR is not set and " + runtime;
    }
    std::string reason;
    const Descriptor folder = openRuntimeFolder(runtime, &reason);
    if (folder.get() < 0)
        return {std::string(), label + " " + reason};
    const std::string channels = (runtime == "/" ? std::string() : runtime) + "/" + kRuntimeChannelName;
    OwnFolder state;
    if (tooLongForSockets(channels))
        state.problem = "is too long a path for the sockets in it";
    else
        state = ownFolder(folder.get(), kRuntimeChannelName, use);
    if (!state.problem.empty())
        state.problem =
            (variableSet ? "" : "XDG_RUNTIME_DIR is not set and ") + channels + " " + state.problem;
    return {channels, state.problem, state.missing};
}

// <fallbackBase>/corvane-<uid>. Its problem does not name the folder.
Candidate fallbackChannelFolder(const char* fallbackBase, const std::string& userId, FolderUse use) {
    const std::string name = "corvane-" + userId;
    const std::string path = std::string(fallbackBase) + "/" + name;
    if (tooLongForSockets(path))
        return {path, "is too long a path for the sockets in it"};
    const Descriptor base(open(fallbackBase, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0)
        return {path, "cannot be made (" + errorText(errno) + ")"};
    const OwnFolder state = ownFolder(base.get(), name, use);
    return {path, state.problem, state.missing};
}

}  // namespace

ChannelFolder userChannelFolder(const ChannelFolderPlaces& places, FolderUse use) {
    const std::string userId = std::to_string(static_cast<unsigned long>(geteuid()));
    const Candidate inRuntime = runtimeChannelFolder(places, userId, use);
    if (inRuntime.usable() && !inRuntime.missing)
        return ChannelFolder{inRuntime.path, std::string()};
    const Candidate fallback = fallbackChannelFolder(places.fallbackBase, userId, use);
    if (inRuntime.usable()) {
        // Looking, and no start has made the runtime's channel folder: a start
        // that listened and could not make it (its file system full or read-only)
        // listens in the fallback, so a folder of ours there is where to look.
        // Otherwise no window exists yet, and the first start makes the runtime's.
        const bool fallbackExists = fallback.usable() && !fallback.missing;
        return ChannelFolder{fallbackExists ? fallback.path : inRuntime.path, std::string()};
    }
    if (fallback.usable())
        return ChannelFolder{fallback.path, std::string()};
    return ChannelFolder{std::string(),
                         oneLine("no private folder for the window channel: " + inRuntime.problem + ", and " +
                                 fallback.path + " " + fallback.problem)};
}

std::string errorText(int error) {
    char text[256];
    if (platform::systemErrorText(error, text, sizeof text) == 0)
        std::snprintf(text, sizeof text, "error %d", error);
    return text;
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return text;
}

ChannelFolder userChannelFolder(FolderUse use) {
    return userChannelFolder(ChannelFolderPlaces{std::getenv("XDG_RUNTIME_DIR"), "/run/user", "/tmp"}, use);
}

}  // namespace platform::posix
