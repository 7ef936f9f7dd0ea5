// Hidden windows on POSIX. A window is a record owned by the thread that made
// it, plus a listening Unix-domain socket in the user's private channel folder
// (window_channel.h), named after its class and title. Finding a window means
// connecting to that socket and checking that the listener runs as the same
// user. Sending means writing a request on a fresh connection; the owner thread
// accepts it only inside getMessage, answers "taken", runs the procedure and
// answers with its result. A sender that gave up has closed its end, so the
// "taken" answer fails and the message is dropped instead of delivered late.
//
// The folder is "corvane" in the user's runtime folder (XDG_RUNTIME_DIR, or
// /run/user/<uid> when that is unset) when it is private; a window whose
// channel cannot be made there (the folder unusable or read-only, no room for
// it or its files, an ended window's socket that cannot be removed) listens in
// the fallback of that runtime folder under /tmp/corvane-<uid>, and without a
// private runtime folder in /tmp/corvane-<uid> itself (channel_folder.h).
// Finding a window tries the runtime folder, then the fallback. Other users:
// every folder on the way must be a real folder owned by the user, and the
// window's creator sets each to mode 0700, so another user can neither connect
// nor plant a socket or folder there; both sides also check the peer's
// credentials and ignore a stranger. Only creating a window makes a folder (or
// sets its mode back); finding one makes nothing. When neither folder can hold
// the window's channel, creation fails and windowCreationProblem says why;
// windowsFindable says so beforehand as far as looking can tell.
#include "platform/window_system.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/channel_folder.h"
#include "platform/posix/window_channel.h"

using platform::posix::PeerCredentials;

struct platform::WindowObject {
    bool local = false;
    std::string className;
    std::string title;
    std::string socketPath;
    unsigned long processId = 0;
    unsigned long threadId = 0;
    // Local windows only.
    WindowProcedure procedure = nullptr;
    std::thread::id owner;
    int listenFd = -1;
    // Set under the registry's lock when the window is destroyed; the record
    // itself is kept, as other threads may still hold its handle.
    bool destroyed = false;
};

namespace platform {
namespace {

// A connected sender that sends nothing must not hold the owner thread long.
constexpr int64_t requestReadMs = 1000;
constexpr int64_t answerWriteMs = 1000;
constexpr unsigned quitMessage = 0x0012;

struct Registry {
    std::mutex lock;
    std::map<std::string, WindowProcedure> classes;
    std::vector<WindowObject*> localWindows;
    std::vector<WindowObject*> foundWindows;  // windows of other processes, kept for the process's life
    // Destroyed local windows, kept for the process's life: a handle that another
    // thread found before the window went must read as gone, not as freed memory.
    std::vector<WindowObject*> destroyedWindows;
};

Registry& registry() {
    static Registry* instance = new Registry;  // never destroyed: handles stay valid during exit
    return *instance;
}

struct ThreadQueue {
    std::deque<Message> posted;
    bool quitPosted = false;
    int quitCode = 0;
};

ThreadQueue& threadQueue() {
    thread_local ThreadQueue queue;
    return queue;
}

bool isOwnedLocalWindow(WindowHandle window) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find(r.localWindows.begin(), r.localWindows.end(), window);
    return it != r.localWindows.end() && window->owner == std::this_thread::get_id();
}

bool isDestroyed(const WindowObject* window) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return window->destroyed;
}

// Serialises the stale check and the bind of one socket path between processes.
class PathLock {
  public:
    explicit PathLock(const std::string& socketPath) {
        // Read-only, as flock needs no more: an earlier start under a restrictive
        // umask may have left the file without write permission (mode 0400).
        fd_ = open((socketPath + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            failure_ = "cannot be made";
            error_ = errno;
            return;
        }
        // Whatever the umask of the start that made it, the user's later starts must open it again.
        fchmod(fd_, 0600);
        if (flock(fd_, LOCK_EX) != 0) {
            failure_ = "cannot be locked";
            error_ = errno;
            close(fd_);
            fd_ = -1;
        }
    }
    ~PathLock() {
        if (fd_ >= 0)
            close(fd_);  // releases the lock
    }
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Why the lock is not held: the step that failed, and its error.
    const char* failure() const { return failure_; }
    int error() const { return error_; }

  private:
    int fd_ = -1;
    const char* failure_ = "";
    int error_ = 0;
};

// Why the calling thread's last createHiddenWindow failed for want of a place to
// listen; empty after a success or a refusal.
std::string& lastCreationProblem() {
    thread_local std::string problem;
    return problem;
}

// Writes text into reason as one line, cut to capacity.
void writeReason(const std::string& text, char* reason, std::size_t capacity) {
    if (capacity > 0)
        std::snprintf(reason, capacity, "%s", posix::oneLine(text).c_str());
}

// Why the channel's file at path could not be set up, as a part of the one line
// that names each place and why it could not be used.
std::string channelProblem(const std::string& path, const char* what, int error) {
    return path + " " + what + " (" + posix::errorText(error) + ")";
}

// How an attempt to listen on a channel ended.
enum class ListenOutcome {
    listening,         // the descriptor listens on the path
    held,              // a live window holds the path (one whose queue is full, too)
    cannotBeMadeHere,  // the channel's files cannot be made in this folder; another may do
    failed,            // the path cannot be checked; no other folder is tried
};

struct Listening {
    ListenOutcome outcome;
    int fd = -1;
    std::string problem;  // why, unless listening or held
};

// Listens on path unless a live window holds it.
Listening listenOnChannel(const std::string& path) {
    struct sockaddr_un address;
    if (path.size() >= sizeof address.sun_path)
        return {ListenOutcome::cannotBeMadeHere, -1, channelProblem(path, "cannot be made", ENAMETOOLONG)};
    PathLock lock(path);
    if (!lock.held())
        return {ListenOutcome::cannotBeMadeHere, -1,
                channelProblem(path + ".lock", lock.failure(), lock.error())};
    const int existing = posix::connectChannel(path);
    if (existing >= 0) {
        close(existing);
        return {ListenOutcome::held};
    }
    if (errno == EAGAIN)
        return {ListenOutcome::held};  // a live window too busy to take another connection now
    if (errno == ECONNREFUSED) {
        // Left behind by a process that ended without destroying its window.
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            return {ListenOutcome::cannotBeMadeHere, -1,
                    channelProblem(path, "is left by an ended window and cannot be removed", errno)};
    } else if (errno != ENOENT) {
        return {ListenOutcome::failed, -1, channelProblem(path, "cannot be reached", errno)};
    }

    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {ListenOutcome::failed, -1, channelProblem(path, "cannot be made", errno)};
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        return {ListenOutcome::cannotBeMadeHere, -1, channelProblem(path, "cannot be made", error)};
    }
    // Connecting takes write permission on the socket, which a umask may have
    // withheld from its owner; the private folder keeps everyone else out.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        unlink(path.c_str());
        close(fd);
        return {ListenOutcome::cannotBeMadeHere, -1, channelProblem(path, "cannot be made", error)};
    }
    return {ListenOutcome::listening, fd};
}

// Whether a window of this user listens on path; its process in *peer when so.
// A stranger's listener counts as none.
bool windowOfThisUserAt(const std::string& path, PeerCredentials* peer) {
    const int fd = posix::connectChannel(path);
    if (fd < 0)
        return false;
    const bool ours = posix::peerCredentials(fd, peer) && posix::peerIsSameUser(*peer);
    close(fd);  // the owner reads this probe as an empty request and drops it
    return ours;
}

// Whether a live window of this user listens on path, also one too busy to
// take another connection now.
bool liveWindowOfThisUserAt(const std::string& path) {
    PeerCredentials peer;
    errno = 0;
    return windowOfThisUserAt(path, &peer) || errno == EAGAIN;
}

bool sameName(const WindowObject* w, const std::string& className, const std::string& title) {
    return w->className == className && w->title == title;
}

// Takes one request from a window's socket and, when it is a proper message for
// this window from this user, delivers it to the procedure and answers.
void serveOneRequest(WindowObject* window) {
    const int fd = accept4(window->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    PeerCredentials peer;
    if (!posix::peerCredentials(fd, &peer) || !posix::peerIsSameUser(peer)) {
        close(fd);  // a stranger: ignored
        return;
    }
    const int64_t deadline = posix::monotonicMs() + requestReadMs;
    posix::RequestHeader header;
    std::string className, title;
    bool readable = posix::readFully(fd, &header, sizeof header, deadline) &&
                    std::memcmp(header.magic, posix::requestMagic, sizeof header.magic) == 0 &&
                    header.classLength <= posix::maxNameLength && header.titleLength <= posix::maxNameLength;
    if (readable) {
        className.resize(header.classLength);
        title.resize(header.titleLength);
        readable = posix::readFully(fd, className.data(), className.size(), deadline) &&
                   posix::readFully(fd, title.data(), title.size(), deadline);
    }
    if (!readable) {
        close(fd);  // a finder's probe, or a malformed or stalled request
        return;
    }
    if (!sameName(window, className, title)) {
        const char refused = posix::replyRefused;
        posix::writeFully(fd, &refused, 1, posix::monotonicMs() + answerWriteMs);
        close(fd);
        return;
    }
    const char taken = posix::replyTaken;
    if (!posix::writeFully(fd, &taken, 1, posix::monotonicMs() + answerWriteMs)) {
        close(fd);  // the sender gave up meanwhile: drop the message
        return;
    }
    const intptr_t result = window->procedure(window, header.message, header.wParam, header.lParam);
    unsigned char answer[1 + sizeof(int64_t)];
    answer[0] = posix::replyAnswered;
    const int64_t wide = result;
    std::memcpy(answer + 1, &wide, sizeof wide);
    posix::writeFully(fd, answer, sizeof answer, posix::monotonicMs() + answerWriteMs);
    close(fd);
}

int allowSetForegroundWindowPosix(unsigned long processId) {
    // X11 and the POSIX process model have no foreground lock that one process
    // must lift for another: every process may raise its own windows. Granting
    // is therefore always possible for a real process id.
    return processId != 0 ? 1 : 0;
}

SendOutcome sendThroughChannel(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam,
                               unsigned timeoutMs, bool abortIfHung, intptr_t* result) {
    const int64_t start = posix::monotonicMs();
    const int64_t deadline = start + timeoutMs;
    const int64_t takenDeadline = abortIfHung ? std::min<int64_t>(deadline, start + hungThreadMs) : deadline;

    const int fd = posix::connectChannel(window->socketPath);
    if (fd < 0)
        return SendOutcome::failed;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    PeerCredentials peer;
    if (!posix::peerCredentials(fd, &peer) || !posix::peerIsSameUser(peer) ||
        static_cast<unsigned long>(peer.pid) != window->processId)
        return SendOutcome::failed;  // gone, or replaced by another window with the same name

    posix::RequestHeader header;
    std::memcpy(header.magic, posix::requestMagic, sizeof header.magic);
    header.classLength = static_cast<uint32_t>(window->className.size());
    header.titleLength = static_cast<uint32_t>(window->title.size());
    header.message = message;
    header.wParam = wParam;
    header.lParam = lParam;
    if (!posix::writeFully(fd, &header, sizeof header, deadline) ||
        !posix::writeFully(fd, window->className.data(), window->className.size(), deadline) ||
        !posix::writeFully(fd, window->title.data(), window->title.size(), deadline))
        return posix::monotonicMs() >= deadline ? SendOutcome::timedOut : SendOutcome::failed;

    char code = 0;
    if (!posix::readFully(fd, &code, 1, takenDeadline))
        return posix::monotonicMs() >= takenDeadline ? SendOutcome::timedOut : SendOutcome::failed;
    if (code != posix::replyTaken)
        return SendOutcome::failed;
    unsigned char answer[1 + sizeof(int64_t)];
    if (!posix::readFully(fd, answer, sizeof answer, deadline))
        return posix::monotonicMs() >= deadline ? SendOutcome::timedOut : SendOutcome::failed;
    if (answer[0] != posix::replyAnswered)
        return SendOutcome::failed;
    if (result != nullptr) {
        int64_t wide;
        std::memcpy(&wide, answer + 1, sizeof wide);
        *result = static_cast<intptr_t>(wide);
    }
    return SendOutcome::answered;
}

}  // namespace

uint16_t registerWindowClass(const char* className, WindowProcedure procedure) {
    if (className == nullptr || className[0] == '\0' || procedure == nullptr)
        return 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.classes.emplace(className, procedure).second)
        return 0;
    return static_cast<uint16_t>(0xC000 + r.classes.size());
}

bool windowsFindable(char* reason, std::size_t capacity) {
    const posix::ChannelFolder folder = posix::userChannelFolder(posix::FolderUse::look);
    if (!folder.path.empty())
        return true;
    writeReason(folder.problem, reason, capacity);
    return false;
}

bool windowCreationProblem(char* reason, std::size_t capacity) {
    const std::string& problem = lastCreationProblem();
    if (problem.empty())
        return false;
    writeReason(problem, reason, capacity);
    return true;
}

WindowHandle createHiddenWindow(const char* className, const char* title) {
    std::string& problem = lastCreationProblem();
    problem.clear();
    if (className == nullptr || title == nullptr)
        return nullptr;
    WindowProcedure procedure = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.classes.find(className);
        if (it == r.classes.end())
            return nullptr;
        procedure = it->second;
    }
    // The runtime folder first; the fallback when the window's channel cannot
    // be made there.
    const posix::ChannelFolderPlaces places = posix::processChannelFolderPlaces();
    const posix::ChannelRank ranks[] = {posix::ChannelRank::runtime, posix::ChannelRank::fallback};
    std::string path;
    int listenFd = -1;
    std::string problems[2];
    for (int rank = 0; rank < 2 && listenFd < 0; ++rank) {
        const posix::ChannelFolder folder =
            posix::channelFolder(places, ranks[rank], posix::FolderUse::listen);
        problems[rank] = folder.problem;
        if (folder.path.empty())
            continue;
        path = posix::channelPath(folder.path, className, title);
        const Listening listening = listenOnChannel(path);
        problems[rank] = listening.problem;
        if (listening.outcome == ListenOutcome::listening) {
            listenFd = listening.fd;
            // A start that chose the other folder at the same moment (its file
            // system gained or lost room meanwhile) may listen there: each looks
            // after it listens, so at least one of the two sees the other and
            // withdraws, and its caller finds the other's window.
            const posix::ChannelFolder other =
                posix::channelFolder(places, ranks[1 - rank], posix::FolderUse::look);
            if (!other.path.empty() &&
                liveWindowOfThisUserAt(posix::channelPath(other.path, className, title))) {
                unlink(path.c_str());
                close(listenFd);
                return nullptr;
            }
        } else if (listening.outcome == ListenOutcome::held) {
            return nullptr;
        } else if (listening.outcome == ListenOutcome::failed) {
            problem = listening.problem;
            return nullptr;
        }
    }
    if (listenFd < 0) {
        problem = posix::noChannelFolderProblem(problems[0], problems[1]);
        return nullptr;
    }

    auto* window = new WindowObject;
    window->local = true;
    window->className = className;
    window->title = title;
    window->socketPath = path;
    window->processId = static_cast<unsigned long>(getpid());
    window->threadId = static_cast<unsigned long>(gettid());
    window->procedure = procedure;
    window->owner = std::this_thread::get_id();
    window->listenFd = listenFd;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        r.localWindows.push_back(window);
    }
    if (procedure(window, window_messages::create, 0, 0) == -1) {
        destroyWindow(window);
        return nullptr;
    }
    return window;
}

bool destroyWindow(WindowHandle window) {
    if (!isOwnedLocalWindow(window))
        return false;
    window->procedure(window, window_messages::destroy, 0, 0);
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = std::find(r.localWindows.begin(), r.localWindows.end(), window);
        if (it == r.localWindows.end())
            return true;  // the procedure destroyed it itself
        r.localWindows.erase(it);
        window->destroyed = true;
        r.destroyedWindows.push_back(window);
    }
    // Unlink first: once the name is gone nobody can connect, and a new window
    // may bind the name again while our descriptor closes.
    unlink(window->socketPath.c_str());
    close(window->listenFd);
    window->listenFd = -1;
    return true;
}

WindowHandle findWindow(const char* className, const char* title) {
    if (className == nullptr || title == nullptr)
        return nullptr;
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        for (WindowObject* w : r.localWindows)
            if (sameName(w, className, title))
                return w;
    }
    // Wherever a window of this class and title may listen: in the runtime
    // folder, or in the fallback when it could not listen there.
    const posix::ChannelFolderPlaces places = posix::processChannelFolderPlaces();
    std::string path;
    PeerCredentials peer;
    bool found = false;
    for (const posix::ChannelRank rank : {posix::ChannelRank::runtime, posix::ChannelRank::fallback}) {
        const posix::ChannelFolder folder = posix::channelFolder(places, rank, posix::FolderUse::look);
        if (folder.path.empty())
            continue;
        path = posix::channelPath(folder.path, className, title);
        if ((found = windowOfThisUserAt(path, &peer)))
            break;
    }
    if (!found)
        return nullptr;

    std::lock_guard<std::mutex> guard(r.lock);
    for (WindowObject* w : r.foundWindows)
        if (w->processId == static_cast<unsigned long>(peer.pid) && sameName(w, className, title))
            return w;
    auto* window = new WindowObject;
    window->className = className;
    window->title = title;
    window->socketPath = path;
    window->processId = static_cast<unsigned long>(peer.pid);
    // Another process's windows are owned by its first thread, whose id is the
    // process id.
    window->threadId = window->processId;
    r.foundWindows.push_back(window);
    return window;
}

unsigned long windowThreadProcessId(WindowHandle window, unsigned long* processId) {
    if (window == nullptr) {
        if (processId != nullptr)
            *processId = 0;
        return 0;
    }
    if (processId != nullptr)
        *processId = window->processId;
    return window->threadId;
}

SendOutcome sendMessageWithTimeout(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam,
                                   unsigned timeoutMs, bool abortIfHung, intptr_t* result) {
    if (window == nullptr || isDestroyed(window))
        return SendOutcome::failed;
    if (window->local && isOwnedLocalWindow(window)) {
        const intptr_t answer = window->procedure(window, message, wParam, lParam);
        if (result != nullptr)
            *result = answer;
        return SendOutcome::answered;
    }
    return sendThroughChannel(window, message, wParam, lParam, timeoutMs, abortIfHung, result);
}

bool getMessage(Message* out) {
    ThreadQueue& queue = threadQueue();
    for (;;) {
        if (!queue.posted.empty()) {
            *out = queue.posted.front();
            queue.posted.pop_front();
            return true;
        }
        if (queue.quitPosted) {
            queue.quitPosted = false;
            *out = Message{nullptr, quitMessage, static_cast<uintptr_t>(queue.quitCode), 0};
            return false;
        }
        std::vector<WindowObject*> windows;
        std::vector<struct pollfd> waits;
        {
            Registry& r = registry();
            std::lock_guard<std::mutex> guard(r.lock);
            for (WindowObject* w : r.localWindows) {
                if (w->owner != std::this_thread::get_id())
                    continue;
                windows.push_back(w);
                waits.push_back({w->listenFd, POLLIN, 0});
            }
        }
        const int ready = poll(waits.data(), waits.size(), -1);
        if (ready <= 0)
            continue;  // interrupted by a signal
        for (size_t i = 0; i < waits.size(); ++i) {
            if (waits[i].revents != 0) {
                // One request at a time: its procedure may destroy windows.
                serveOneRequest(windows[i]);
                break;
            }
        }
    }
}

void translateMessage(const Message&) {}

intptr_t dispatchMessage(const Message& message) {
    if (!isOwnedLocalWindow(message.window))
        return 0;
    return message.window->procedure(message.window, message.message, message.wParam, message.lParam);
}

void postQuitMessage(int exitCode) {
    ThreadQueue& queue = threadQueue();
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, uintptr_t, intptr_t) {
    if (message == window_messages::close)
        destroyWindow(window);
    return 0;
}

WindowSystemFunction findWindowSystemFunction(const char* library, const char* name) {
    if (library == nullptr || name == nullptr || strcasecmp(library, "user32") != 0)
        return nullptr;
    if (std::strcmp(name, "AllowSetForegroundWindow") == 0)
        return reinterpret_cast<WindowSystemFunction>(&allowSetForegroundWindowPosix);
    return nullptr;
}

}  // namespace platform
