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
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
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

// The user's runtime folder when it is private: a real folder of the effective
// user with mode 0700. It is the system's, so it is only checked.
struct RuntimeFolder {
    Descriptor folder;    // open when private
    std::string path;     // its plain name
    std::string problem;  // why it is not private, naming it; empty when it is
    bool variableSet = false;
    dev_t device = 0;
    ino_t inode = 0;
};

RuntimeFolder userRuntimeFolder(const ChannelFolderPlaces& places, const std::string& userId) {
    RuntimeFolder runtime;
    runtime.variableSet = places.runtimeFolder != nullptr && places.runtimeFolder[0] != '\0';
    std::string label;  // how the runtime folder is named to the user
    if (runtime.variableSet) {
        label = std::string("XDG_RUNTIME_DIR (") + places.runtimeFolder + ")";
        if (places.runtimeFolder[0] != '/') {
            runtime.problem = label + " is not an absolute path";
            return runtime;
        }
        runtime.path = plainFolderName(places.runtimeFolder);
    } else {
        runtime.path = plainFolderName(std::string(places.userRuntimeBase) + "/" + userId);
        label = "XDG_RUNTIME_DIR is not set and " + runtime.path;
    }
    Descriptor folder = openWithoutFollowing(AT_FDCWD, runtime.path.c_str());
    struct stat info;
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) {
        runtime.problem = label + " cannot be read (" + errorText(errno) + ")";
        return runtime;
    }
    std::string reason = ownershipProblem(info);
    if (reason.empty())
        reason = modeProblem(info.st_mode);
    if (!reason.empty()) {
        runtime.problem = label + " " + reason;
        return runtime;
    }
    runtime.folder = std::move(folder);
    runtime.device = info.st_dev;
    runtime.inode = info.st_ino;
    return runtime;
}

// Why the program's own folder name in parent cannot hold the channels; empty
// when it can, and *opened then holds it when it exists. When listening, a
// missing folder is made, and a folder of ours with another mode (made under a
// umask that took some of the owner's bits, or changed since) is set back to
// 0700. When looking, a missing folder holds no channel yet and is no problem.
std::string ownFolderProblem(int parent, const std::string& name, FolderUse use, Descriptor* opened) {
    if (use == FolderUse::listen && mkdirat(parent, name.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return "cannot be made (" + errorText(errno) + ")";
    Descriptor folder = openWithoutFollowing(parent, name.c_str());
    struct stat info;
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) {
        if (use == FolderUse::look && errno == ENOENT)
            return std::string();
        return "cannot be read (" + errorText(errno) + ")";
    }
    if (std::string problem = ownershipProblem(info); !problem.empty())
        return problem;
    if (use == FolderUse::listen && !modeProblem(info.st_mode).empty()) {
        // A path descriptor cannot change a mode, so the name is set and the
        // descriptor read again: the mode that counts is that of the folder checked.
        if (fchmodat(parent, name.c_str(), kPrivateMode, 0) != 0)
            return modeProblem(info.st_mode) + ", and cannot be set to 700 (" + errorText(errno) + ")";
        if (fstat(folder.get(), &info) != 0)
            return "cannot be read (" + errorText(errno) + ")";
        if (std::string problem = modeProblem(info.st_mode); !problem.empty())
            return problem;
    }
    *opened = std::move(folder);
    return std::string();
}

// "corvane" in the user's private runtime folder.
ChannelFolder runtimeChannelFolder(const ChannelFolderPlaces& places, const std::string& userId,
                                   FolderUse use) {
    const RuntimeFolder runtime = userRuntimeFolder(places, userId);
    if (!runtime.problem.empty())
        return {std::string(), runtime.problem};
    const std::string channels =
        (runtime.path == "/" ? std::string() : runtime.path) + "/" + kRuntimeChannelName;
    std::string reason;
    Descriptor unused;
    if (tooLongForSockets(channels))
        reason = "is too long a path for the sockets in it";
    else
        reason = ownFolderProblem(runtime.folder.get(), kRuntimeChannelName, use, &unused);
    if (!reason.empty())
        return {std::string(),
                (runtime.variableSet ? "" : "XDG_RUNTIME_DIR is not set and ") + channels + " " + reason};
    return {channels, std::string()};
}

// <fallbackBase>/corvane-<uid>, or, for a user with a private runtime folder, a
// folder in it named after that runtime folder's device and inode: a start that
// cannot use its runtime folder meets only the starts of the same runtime folder
// (the same session), as it would there.
ChannelFolder fallbackChannelFolder(const ChannelFolderPlaces& places, const std::string& userId,
                                    FolderUse use) {
    const std::string base = std::string(places.fallbackBase) + "/corvane-" + userId;
    const RuntimeFolder runtime = userRuntimeFolder(places, userId);
    std::string forRuntime;
    if (runtime.problem.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "runtime-%llx-%llx", static_cast<unsigned long long>(runtime.device),
                      static_cast<unsigned long long>(runtime.inode));
        forRuntime = name;
    }
    const std::string path = forRuntime.empty() ? base : base + "/" + forRuntime;
    if (tooLongForSockets(path))
        return {std::string(), path + " is too long a path for the sockets in it"};
    const Descriptor fallbackBase(open(places.fallbackBase, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fallbackBase.get() < 0)
        return {std::string(), base + " cannot be made (" + errorText(errno) + ")"};
    Descriptor baseFolder;
    if (std::string reason = ownFolderProblem(fallbackBase.get(), "corvane-" + userId, use, &baseFolder);
        !reason.empty())
        return {std::string(), base + " " + reason};
    if (forRuntime.empty() || baseFolder.get() < 0)
        return {path, std::string()};  // looking: a missing folder holds nothing yet
    Descriptor unused;
    if (std::string reason = ownFolderProblem(baseFolder.get(), forRuntime, use, &unused); !reason.empty())
        return {std::string(), path + " " + reason};
    return {path, std::string()};
}

std::string effectiveUserId() {
    return std::to_string(static_cast<unsigned long>(geteuid()));
}

}  // namespace

ChannelFolderPlaces processChannelFolderPlaces() {
    return ChannelFolderPlaces{std::getenv("XDG_RUNTIME_DIR"), "/run/user", "/tmp"};
}

ChannelFolder channelFolder(const ChannelFolderPlaces& places, ChannelRank rank, FolderUse use) {
    return rank == ChannelRank::runtime ? runtimeChannelFolder(places, effectiveUserId(), use)
                                        : fallbackChannelFolder(places, effectiveUserId(), use);
}

std::string noChannelFolderProblem(const std::string& runtimeProblem, const std::string& fallbackProblem) {
    return oneLine("no private folder for the window channel: " + runtimeProblem + ", and " +
                   fallbackProblem);
}

ChannelFolder userChannelFolder(const ChannelFolderPlaces& places, FolderUse use) {
    const ChannelFolder inRuntime = channelFolder(places, ChannelRank::runtime, use);
    if (!inRuntime.path.empty())
        return inRuntime;
    const ChannelFolder fallback = channelFolder(places, ChannelRank::fallback, use);
    if (!fallback.path.empty())
        return fallback;
    return ChannelFolder{std::string(), noChannelFolderProblem(inRuntime.problem, fallback.problem)};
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
    return userChannelFolder(processChannelFolderPlaces(), use);
}

}  // namespace platform::posix
