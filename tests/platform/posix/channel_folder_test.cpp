// Where the POSIX window system keeps a user's channel sockets: in the user's
// runtime folder when that is private (the folder XDG_RUNTIME_DIR names, or
// the system's folder for the user when the variable is unset), else in a
// folder of the user's own under the fallback base, and nowhere (with a
// reason) when neither is usable. Each case builds its places in a temporary
// folder of its own. The suite runs once more under umask 0277 (CMakeLists.txt):
// the folders the program makes must be mode 0700 whatever the umask.
#include "platform/posix/channel_folder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/window_channel.h"
#include "platform/user_account.h"
#include "platform/window_system.h"
#include "tests/common/private_runtime_folder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::ChannelFolder;
using platform::posix::channelFolder;
using platform::posix::ChannelFolderPlaces;
using platform::posix::ChannelRank;
using platform::posix::FolderUse;
using platform::posix::userChannelFolder;

std::string userId() {
    char id[64];
    EXPECT_TRUE(platform::effectiveUserId(id, sizeof id));
    return id;
}

bool runsAsRoot() {
    return userId() == "0";
}

unsigned modeOf(const std::string& path) {
    return static_cast<unsigned>(fs::symlink_status(path).permissions() & fs::perms::mask);
}

// A folder with exactly the given mode.
std::string makeFolder(const std::string& path, unsigned mode) {
    fs::create_directories(path);
    fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace);
    return path;
}

// Hands what stands at path to another user (root only).
void giveToAnotherUser(const std::string& path) {
    const std::string command = "chown -h 4242:4242 '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs body in a child process with a mount namespace of its own, so that the
// file systems it mounts vanish with it. The child's failures are the test's.
// Needs the right to mount (mayMount).
void inPrivateMountNamespace(const std::function<void()>& body) {
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ADD_FAILURE() << "no mount namespace of its own: " << std::strerror(errno);
            _exit(1);
        }
        body();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child's checks failed (status " << status << ")";
}

// Mounts a tmpfs of the effective user at path with options, e.g. "nr_inodes=1"
// (no inode left beyond its root); read-only when readOnly. False, with a
// failure, when it cannot.
bool mountTmpfs(const std::string& path, const std::string& options, bool readOnly = false) {
    const std::string all =
        options + ",uid=" + std::to_string(geteuid()) + ",gid=" + std::to_string(getegid());
    const unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (mount("tmpfs", path.c_str(), "tmpfs", flags, all.c_str()) == 0)
        return true;
    ADD_FAILURE() << "cannot mount a tmpfs at " << path << ": " << std::strerror(errno);
    return false;
}

bool remountReadOnly(const std::string& path) {
    if (mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return true;
    ADD_FAILURE() << "cannot make " << path << " read-only: " << std::strerror(errno);
    return false;
}

// Whether this process may make a mount namespace of its own and mount in it
// (root with the right to administer the system, not just any root).
bool mayMount() {
    static const bool allowed = [] {
        const pid_t child = fork();
        if (child == 0)
            _exit(unshare(CLONE_NEWNS) == 0 &&
                          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                          mount("tmpfs", "/tmp", "tmpfs", 0, "size=4k") == 0
                      ? 0
                      : 1);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }();
    return allowed;
}

// A scratch folder that only this user can reach, whatever the umask.
struct PrivateScratch : TempFolder {
    PrivateScratch() { fs::permissions(path(), fs::perms::owner_all, fs::perm_options::replace); }
};

// The places of one case: stand-ins for the system's base of user runtime
// folders (/run/user) and for the fallback base (/tmp).
struct Places {
    PrivateScratch scratch;
    std::string runUser = makeFolder(scratch / "run-user", 0755);
    std::string tmp = makeFolder(scratch / "tmp", 01777);

    std::string userRuntime() const { return runUser + "/" + userId(); }
    std::string fallback() const { return tmp + "/corvane-" + userId(); }
    // The fallback of a user whose runtime folder is private: a folder in the
    // fallback named after that runtime folder's device and inode.
    std::string fallbackFor(const std::string& runtime) const {
        struct stat info {};
        EXPECT_EQ(stat(runtime.c_str(), &info), 0) << runtime;
        char name[64];
        std::snprintf(name, sizeof name, "/runtime-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino));
        return fallback() + name;
    }

    // runtimeVariable: what XDG_RUNTIME_DIR holds, nothing when it is unset.
    ChannelFolderPlaces with(const std::optional<std::string>& runtimeVariable) const {
        return {runtimeVariable ? runtimeVariable->c_str() : nullptr, runUser.c_str(), tmp.c_str()};
    }
    ChannelFolder choose(const std::optional<std::string>& runtimeVariable, FolderUse use) const {
        return userChannelFolder(with(runtimeVariable), use);
    }
    ChannelFolder choose(const std::optional<std::string>& runtimeVariable, ChannelRank rank,
                         FolderUse use) const {
        return channelFolder(with(runtimeVariable), rank, use);
    }
};

// Stands a link to a private folder of the user's at path.
std::string makeLinkToPrivateFolder(const Places& p, const std::string& path) {
    fs::create_directory_symlink(makeFolder(p.scratch / "private", 0700), path);
    return path;
}

// The text of a problem, with "{user runtime}" put for the places' folder of the user.
std::string expanded(std::string text, const Places& p) {
    const std::string key = "{user runtime}";
    if (const auto at = text.find(key); at != std::string::npos)
        text.replace(at, key.size(), p.userRuntime());
    return text;
}

using Runtime = std::optional<std::string>;
const Runtime unset = std::nullopt;

struct RuntimeCase {
    std::string name;
    // Builds the runtime folder among the places; returns what XDG_RUNTIME_DIR holds.
    std::function<Runtime(const Places&)> runtime;
    // Part of the reason given when the fallback is unusable too.
    std::string problem;
    bool needsRoot = false;
    // The runtime folder is private (its channel folder is what cannot be used),
    // so the fallback is the one for that runtime folder.
    bool privateRuntime = false;
};

std::vector<RuntimeCase> unusableRuntimeFolders() {
    return {
        {"unset, the user has no runtime folder", [](const Places&) { return unset; },
         "XDG_RUNTIME_DIR is not set and {user runtime} cannot be read"},
        {"empty, the user has no runtime folder", [](const Places&) { return Runtime(""); },
         "XDG_RUNTIME_DIR is not set and {user runtime} cannot be read"},
        {"unset, the user's runtime folder open to others",
         [](const Places& p) {
             makeFolder(p.userRuntime(), 0755);
             return unset;
         },
         "XDG_RUNTIME_DIR is not set and {user runtime} has mode 755, not 700"},
        {"unset, the user's runtime folder a link",
         [](const Places& p) {
             makeLinkToPrivateFolder(p, p.userRuntime());
             return unset;
         },
         "XDG_RUNTIME_DIR is not set and {user runtime} is a symbolic link"},
        {"unset, the user's runtime folder another user's",
         [](const Places& p) {
             giveToAnotherUser(makeFolder(p.userRuntime(), 0700));
             return unset;
         },
         "XDG_RUNTIME_DIR is not set and {user runtime} belongs to another user", true},
        {"relative", [](const Places&) { return Runtime("run"); },
         "XDG_RUNTIME_DIR (run) is not an absolute path"},
        {"missing", [](const Places& p) { return Runtime(p.scratch / "no-such-folder"); }, "cannot be read"},
        {"missing, its name breaking the line",
         [](const Places& p) { return Runtime(p.scratch / "no\nsuch"); }, "no?such) cannot be read"},
        {"open to others", [](const Places& p) { return Runtime(makeFolder(p.scratch / "run", 0755)); },
         "has mode 755, not 700"},
        {"a file", [](const Places& p) { return Runtime(p.scratch.writeFile("run", "x")); },
         "is not a folder"},
        {"another user's",
         [](const Places& p) {
             giveToAnotherUser(makeFolder(p.scratch / "run", 0700));
             return Runtime(p.scratch / "run");
         },
         "belongs to another user", true},
        {"a link to a private folder",
         [](const Places& p) { return Runtime(makeLinkToPrivateFolder(p, p.scratch / "run")); },
         "is a symbolic link"},
        // However the link's name is written, the link itself is checked.
        {"a link named with a trailing slash",
         [](const Places& p) { return Runtime(makeLinkToPrivateFolder(p, p.scratch / "run") + "/"); },
         "/run/) is a symbolic link"},
        {"a link named with trailing slashes",
         [](const Places& p) { return Runtime(makeLinkToPrivateFolder(p, p.scratch / "run") + "//"); },
         "/run//) is a symbolic link"},
        {"a link named with a trailing dot",
         [](const Places& p) { return Runtime(makeLinkToPrivateFolder(p, p.scratch / "run") + "/."); },
         "/run/.) is a symbolic link"},
        {"a link named with a trailing dot and slash",
         [](const Places& p) { return Runtime(makeLinkToPrivateFolder(p, p.scratch / "run") + "/./"); },
         "/run/./) is a symbolic link"},
        {"too long for a socket path",
         [](const Places& p) { return Runtime(makeFolder(p.scratch / std::string(100, 'r'), 0700)); },
         "is too long a path for the sockets in it", false, true},
        {"its channel folder a link",
         [](const Places& p) {
             const std::string runtime = makeFolder(p.scratch / "run", 0700);
             fs::create_directory_symlink(makeFolder(p.scratch / "elsewhere", 0700), runtime + "/corvane");
             return Runtime(runtime);
         },
         "/run/corvane is a symbolic link", false, true},
    };
}

TEST(WindowChannelFolder, APrivateRuntimeFolderHoldsTheChannelsWhateverStandsInTheFallbacksPlace) {
    struct Case {
        const char* name;
        std::function<Runtime(const Places&)> runtime;
        std::function<std::string(const Places&)> expected;
    };
    const std::vector<Case> cases = {
        {"named by XDG_RUNTIME_DIR",
         [](const Places& p) { return Runtime(makeFolder(p.scratch / "run", 0700)); },
         [](const Places& p) { return p.scratch / "run/corvane"; }},
        {"named with doubled slashes, dots and a trailing slash",
         [](const Places& p) {
             makeFolder(p.scratch / "run", 0700);
             return Runtime(p.scratch.path().string() + "//./run/./");
         },
         [](const Places& p) { return p.scratch / "run/corvane"; }},
        {"XDG_RUNTIME_DIR unset: the user's folder in the system's base",
         [](const Places& p) {
             makeFolder(p.userRuntime(), 0700);
             return unset;
         },
         [](const Places& p) { return p.userRuntime() + "/corvane"; }},
        {"XDG_RUNTIME_DIR empty: the same",
         [](const Places& p) {
             makeFolder(p.userRuntime(), 0700);
             return Runtime("");
         },
         [](const Places& p) { return p.userRuntime() + "/corvane"; }},
    };
    for (const Case& c : cases) {
        Places p;
        const Runtime runtime = c.runtime(p);
        // What another user could have planted: a folder open to all.
        makeFolder(p.fallback(), 0777);

        const ChannelFolder folder = p.choose(runtime, FolderUse::listen);
        EXPECT_EQ(folder.path, c.expected(p)) << c.name;
        EXPECT_EQ(modeOf(folder.path), 0700u) << c.name;
        EXPECT_TRUE(folder.problem.empty()) << c.name << ": " << folder.problem;
        EXPECT_TRUE(fs::is_empty(p.fallback())) << c.name;
        EXPECT_EQ(modeOf(p.fallback()), 0777u) << c.name;
        EXPECT_EQ(p.choose(runtime, FolderUse::look).path, folder.path) << c.name;
    }
}

TEST(WindowChannelFolder, WithoutAPrivateRuntimeFolderTheFallbackIsMadePrivate) {
    for (const RuntimeCase& c : unusableRuntimeFolders()) {
        if (c.needsRoot && !runsAsRoot())
            continue;  // another user's folder: only root can make one
        Places p;
        const Runtime runtime = c.runtime(p);
        const ChannelFolder folder = p.choose(runtime, FolderUse::listen);
        EXPECT_EQ(folder.path, c.privateRuntime ? p.fallbackFor(*runtime) : p.fallback()) << c.name;
        EXPECT_EQ(modeOf(folder.path), 0700u) << c.name;
        EXPECT_EQ(modeOf(p.fallback()), 0700u) << c.name;
        EXPECT_TRUE(folder.problem.empty()) << c.name << ": " << folder.problem;
        EXPECT_EQ(p.choose(runtime, FolderUse::look).path, folder.path) << c.name;
    }
}

TEST(WindowChannelFolder, NoUsableFolderGivesNoPathAndOneLineSayingWhyForBoth) {
    struct Squat {
        const char* name;
        std::function<void(const Places&)> plant;
        const char* problem;
        bool needsRoot = false;
    };
    const std::vector<Squat> squats = {
        {"another user's folder, open to all",
         [](const Places& p) { giveToAnotherUser(makeFolder(p.fallback(), 0777)); },
         "belongs to another user", true},
        {"link to a folder of the user's", [](const Places& p) { makeLinkToPrivateFolder(p, p.fallback()); },
         "is a symbolic link"},
        {"file", [](const Places& p) { std::ofstream(p.fallback()) << "x"; }, "is not a folder"},
    };
    for (const RuntimeCase& r : unusableRuntimeFolders()) {
        for (const Squat& s : squats) {
            if ((r.needsRoot || s.needsRoot) && !runsAsRoot())
                continue;
            for (FolderUse use : {FolderUse::look, FolderUse::listen}) {
                Places p;
                const Runtime runtime = r.runtime(p);
                s.plant(p);
                const ChannelFolder folder = p.choose(runtime, use);
                const std::string where = r.name + " / " + s.name + (use == FolderUse::look ? " / look" : "");
                EXPECT_TRUE(folder.path.empty()) << where;
                EXPECT_EQ(folder.problem.rfind("no private folder for the window channel: ", 0), 0u) << where;
                EXPECT_NE(folder.problem.find(expanded(r.problem, p)), std::string::npos)
                    << where << ": " << folder.problem;
                EXPECT_NE(folder.problem.find(", and " + p.fallback() + " " + s.problem), std::string::npos)
                    << where << ": " << folder.problem;
                EXPECT_EQ(folder.problem.find('\n'), std::string::npos) << where;
            }
        }
    }
}

// Where the channel folder is, in the places of a case that builds the
// folder's parent and leaves the folder itself to the test.
struct ChannelPlace {
    const char* name;
    std::function<Runtime(const Places&)> runtime;
    std::function<std::string(const Places&)> folder;
};

std::vector<ChannelPlace> channelPlaces() {
    return {
        {"in the folder XDG_RUNTIME_DIR names",
         [](const Places& p) { return Runtime(makeFolder(p.scratch / "run", 0700)); },
         [](const Places& p) { return p.scratch / "run/corvane"; }},
        {"in the user's runtime folder, XDG_RUNTIME_DIR unset",
         [](const Places& p) {
             makeFolder(p.userRuntime(), 0700);
             return unset;
         },
         [](const Places& p) { return p.userRuntime() + "/corvane"; }},
        {"in the fallback base", [](const Places&) { return unset; },
         [](const Places& p) { return p.fallback(); }},
        {"in the fallback for a private runtime folder whose channel folder is a file",
         [](const Places& p) {
             const std::string runtime = makeFolder(p.scratch / "run", 0700);
             p.scratch.writeFile("run/corvane", "x");
             return Runtime(runtime);
         },
         [](const Places& p) { return p.fallbackFor(p.scratch / "run"); }},
    };
}

TEST(WindowChannelFolder, LookingMakesNothingListeningMakesThePrivateFolder) {
    for (const ChannelPlace& c : channelPlaces()) {
        Places p;
        const Runtime runtime = c.runtime(p);
        const std::string expected = c.folder(p);

        const ChannelFolder looked = p.choose(runtime, FolderUse::look);
        EXPECT_EQ(looked.path, expected) << c.name;
        EXPECT_TRUE(looked.problem.empty()) << c.name << ": " << looked.problem;
        EXPECT_FALSE(fs::exists(fs::symlink_status(expected))) << c.name << ": looking made the folder";

        const ChannelFolder listened = p.choose(runtime, FolderUse::listen);
        EXPECT_EQ(listened.path, expected) << c.name;
        EXPECT_TRUE(fs::is_directory(expected)) << c.name;
        EXPECT_EQ(modeOf(expected), 0700u) << c.name;
    }
}

TEST(WindowChannelFolder, AFolderOfTheUsersOwnWithAnotherModeIsSetBackTo0700ByTheListener) {
    // 0500 is what a umask of 0277 leaves of a folder made with mode 0700.
    for (const unsigned mode : {0500u, 0000u, 0755u, 0777u}) {
        for (const ChannelPlace& c : channelPlaces()) {
            Places p;
            const Runtime runtime = c.runtime(p);
            const std::string expected = makeFolder(c.folder(p), mode);
            const std::string where = std::string(c.name) + ", mode " + std::to_string(mode);

            const ChannelFolder looked = p.choose(runtime, FolderUse::look);
            EXPECT_EQ(looked.path, expected) << where << ": " << looked.problem;
            EXPECT_EQ(modeOf(expected), mode) << where << ": looking changed the mode";

            const ChannelFolder listened = p.choose(runtime, FolderUse::listen);
            EXPECT_EQ(listened.path, expected) << where << ": " << listened.problem;
            EXPECT_EQ(modeOf(expected), 0700u) << where;
        }
    }
}

// The fallback of a private runtime folder belongs to it alone: starts of
// another runtime folder (another session), or of none, neither look nor
// listen there.
TEST(WindowChannelFolder, EachPrivateRuntimeFolderHasAFallbackOfItsOwn) {
    Places p;
    const std::string first = makeFolder(p.scratch / "first", 0700);
    const std::string second = makeFolder(p.scratch / "second", 0700);

    const ChannelFolder looked = p.choose(first, ChannelRank::fallback, FolderUse::look);
    EXPECT_EQ(looked.path, p.fallbackFor(first)) << looked.problem;
    EXPECT_FALSE(fs::exists(p.fallback())) << "looking made the fallback";

    const ChannelFolder listened = p.choose(first, ChannelRank::fallback, FolderUse::listen);
    EXPECT_EQ(listened.path, p.fallbackFor(first)) << listened.problem;
    EXPECT_EQ(modeOf(listened.path), 0700u);
    EXPECT_EQ(p.choose(first, ChannelRank::fallback, FolderUse::look).path, listened.path);
    EXPECT_EQ(p.choose(second, ChannelRank::fallback, FolderUse::look).path, p.fallbackFor(second));
    EXPECT_NE(p.fallbackFor(second), listened.path);
    EXPECT_EQ(p.choose(unset, ChannelRank::fallback, FolderUse::look).path, p.fallback());
}

const char* testWindowClass() {
    static const bool registered =
        platform::registerWindowClass(
            "CorvaneChannelFolderTest",
            [](platform::WindowHandle, unsigned, uintptr_t, intptr_t) -> intptr_t { return 0; }) != 0;
    EXPECT_TRUE(registered);
    return "CorvaneChannelFolderTest";
}

// Another process that looks for a window of the test class, as a later start
// does. It is forked at once, before the window exists, so that it holds none
// of this process's windows and must find them through their channels.
class Finder {
  public:
    Finder(const std::string& runtimeFolder, const char* title) {
        if (pipe(go_) != 0 || pipe(answer_) != 0)
            ADD_FAILURE() << std::strerror(errno);
        pid_ = fork();
        if (pid_ == 0) {
            // Only the other side's ends stay open, so that either side sees the
            // other's end of a pipe close.
            close(go_[1]);
            close(answer_[0]);
            char byte;
            unsigned long found = 0;
            if (read(go_[0], &byte, 1) == 1 && setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1) == 0)
                platform::windowThreadProcessId(platform::findWindow(testWindowClass(), title), &found);
            _exit(write(answer_[1], &found, sizeof found) == sizeof found ? 0 : 1);
        }
        close(go_[0]);
        close(answer_[1]);
        go_[0] = answer_[1] = -1;
    }
    ~Finder() {
        for (int fd : {go_[1], answer_[0]})
            close(fd);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    // The process id of the window it finds now; 0 when it finds none.
    unsigned long find() {
        unsigned long found = 0;
        if (write(go_[1], "x", 1) != 1 || read(answer_[0], &found, sizeof found) != sizeof found)
            ADD_FAILURE() << "the finder did not answer";
        return found;
    }

  private:
    int go_[2] = {-1, -1};
    int answer_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// The window system finds its folder through the process's XDG_RUNTIME_DIR,
// which this test program points at a private folder of its own.
TEST(WindowChannelFolder, TheProcessRuntimeFolderHoldsItsWindows) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    char reason[256] = "unchanged";
    EXPECT_TRUE(platform::windowsFindable(reason, sizeof reason));
    EXPECT_STREQ(reason, "unchanged");

    platform::WindowHandle window = platform::createHiddenWindow(testWindowClass(), "t");
    ASSERT_NE(window, nullptr);
    int sockets = 0;
    for (const auto& entry : fs::directory_iterator(std::string(runtime) + "/corvane"))
        sockets += entry.is_socket() ? 1 : 0;
    EXPECT_EQ(sockets, 1);
    EXPECT_TRUE(platform::destroyWindow(window));
}

// What a later start and the window probe do, asking whether windows are
// findable and looking for one, leaves the runtime folder as it was; only
// creating a window makes the channel folder, and what it makes there its
// user's later starts can open whatever the umask (connecting to a socket
// takes write permission on it).
TEST(WindowChannelFolder, FindingAWindowMakesNothingCreatingOneMakesWhatItsUserCanOpen) {
    PrivateScratch runtime;
    ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string().c_str());

    char reason[256] = "unchanged";
    EXPECT_TRUE(platform::windowsFindable(reason, sizeof reason));
    EXPECT_STREQ(reason, "unchanged");
    EXPECT_EQ(platform::findWindow(testWindowClass(), "nobody holds this title"), nullptr);
    EXPECT_TRUE(fs::is_empty(runtime.path()));

    platform::WindowHandle window = platform::createHiddenWindow(testWindowClass(), "made by the listener");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(modeOf(runtime / "corvane"), 0700u);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(runtime / "corvane")) {
        EXPECT_EQ(modeOf(entry.path().string()), 0600u) << entry.path();
        ++entries;
    }
    EXPECT_EQ(entries, 2);  // the socket and its lock
    EXPECT_TRUE(platform::destroyWindow(window));
}

// A runtime folder that cannot take a window's channel: no room for the
// channel folder or for its files, or read-only with a channel folder that
// cannot be set right or that holds the socket of an ended window. The window
// then listens in the fallback for that runtime folder, where a later start of
// the same runtime folder finds it and one of another runtime folder does not;
// when the fallback cannot be made either, creating the window says what could
// not be made and why, in the line windowsFindable would give (looking cannot
// tell beforehand). Each case has a /tmp of its own, holding the runtime folder.
TEST(WindowChannelFolder, AWindowThatCannotListenInTheRuntimeFolderListensInItsFallbackOrSaysWhy) {
    if (!mayMount())
        GTEST_SKIP() << "making a full or read-only file system needs the right to mount";
    const std::string runtime = "/tmp/run";
    const std::string tmpFallback = "/tmp/corvane-" + userId();
    struct Case {
        const char* name;
        const char* runtimeOptions;
        // Puts what the case needs into the runtime folder, before it is made read-only when readOnly.
        std::function<void()> prepare;
        bool runtimeReadOnly;
        bool tmpReadOnly;
        // What creation says, from its start and its end; nothing when it succeeds.
        std::string problemStart;
        std::string problemEnd;
        // The creator's runtime folder when it is not the one above.
        const char* creatorRuntime = nullptr;
    };
    const std::string refusedFallback = ", and " + tmpFallback + " cannot be made (Read-only file system)";
    const std::vector<Case> cases = {
        {"no room for the channel folder", "nr_inodes=1", [] {}, false, false, "", ""},
        {"room for the channel folder, not its files", "nr_inodes=2", [] {}, false, false, "", ""},
        // Its window listens in the fallback base, which a start with a private
        // runtime folder does not search.
        {"the creator's runtime folder open to others", "nr_inodes=16", [] {}, false, false, "", "",
         "/tmp/open"},
        {"read-only, the channel folder mode 755", "nr_inodes=16",
         [&] { makeFolder(runtime + "/corvane", 0755); }, true, false, "", ""},
        {"read-only, the socket of an ended window left behind", "nr_inodes=16",
         [&] {
             makeFolder(runtime + "/corvane", 0700);
             const std::string path =
                 platform::posix::channelPath(runtime + "/corvane", testWindowClass(), "t");
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
             EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
             close(fd);  // the name stays; connecting to it is refused
         },
         true, false, "", ""},
        {"no room for the channel folder, /tmp read-only", "nr_inodes=1", [] {}, false, true,
         "no private folder for the window channel: " + runtime +
             "/corvane cannot be made (No space left on device)" + refusedFallback,
         ""},
        {"no room for the channel folder's files, /tmp read-only", "nr_inodes=2", [] {}, false, true,
         "no private folder for the window channel: " + runtime + "/corvane/w-",
         ".lock cannot be made (No space left on device)" + refusedFallback},
    };
    for (const Case& c : cases) {
        inPrivateMountNamespace([&] {
            if (!mountTmpfs("/tmp", "mode=1777"))
                return;
            makeFolder(runtime, 0700);
            const std::string otherRuntime = makeFolder("/tmp/other-run", 0700);
            makeFolder("/tmp/open", 0755);
            if (!mountTmpfs(runtime, std::string("mode=0700,") + c.runtimeOptions))
                return;
            c.prepare();
            if ((c.runtimeReadOnly && !remountReadOnly(runtime)) ||
                (c.tmpReadOnly && !remountReadOnly("/tmp")))
                return;
            const std::string creatorRuntime = c.creatorRuntime != nullptr ? c.creatorRuntime : runtime;
            ScopedEnvironment variable("XDG_RUNTIME_DIR", creatorRuntime.c_str());
            Finder sameSession(creatorRuntime, "t");
            Finder otherSession(otherRuntime, "t");

            char reason[512] = "unchanged";
            EXPECT_TRUE(platform::windowsFindable(reason, sizeof reason)) << c.name << ": " << reason;
            platform::WindowHandle window = platform::createHiddenWindow(testWindowClass(), "t");
            const bool made = window != nullptr;
            EXPECT_EQ(made, c.problemStart.empty()) << c.name;
            EXPECT_EQ(platform::windowCreationProblem(reason, sizeof reason), !made) << c.name;
            if (made) {
                EXPECT_EQ(sameSession.find(), static_cast<unsigned long>(getpid())) << c.name;
                EXPECT_EQ(otherSession.find(), 0u) << c.name;
                int sockets = 0;
                for (const auto& entry : fs::recursive_directory_iterator(tmpFallback))
                    sockets += entry.is_socket() ? 1 : 0;
                EXPECT_EQ(sockets, 1) << c.name << ": the window does not listen in the fallback";
                EXPECT_TRUE(platform::destroyWindow(window));
            } else {
                const std::string problem = reason;
                EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << c.name << ": " << problem;
                EXPECT_EQ(problem.size() - std::min(problem.size(), c.problemEnd.size()),
                          problem.rfind(c.problemEnd))
                    << c.name << ": " << problem;
                EXPECT_EQ(sameSession.find(), 0u) << c.name;
                // A later call that fails for another reason (an unknown class) has none.
                EXPECT_EQ(platform::createHiddenWindow("NoSuchClass", "t"), nullptr);
                EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason)) << c.name;
            }
        });
    }
}

// Two starts may choose different folders when the runtime folder's room
// changes between their choices; a window is then refused while a live window
// of the same class and title listens in the other folder. Here one listens in
// the fallback of a runtime folder that had no room, which then gains room.
TEST(WindowChannelFolder, AWindowIsRefusedWhileTheSameListensInTheOtherFolder) {
    if (!mayMount())
        GTEST_SKIP() << "making a full file system needs the right to mount";
    inPrivateMountNamespace([] {
        const std::string runtime = "/tmp/run";
        if (!mountTmpfs("/tmp", "mode=1777"))
            return;
        makeFolder(runtime, 0700);
        if (!mountTmpfs(runtime, "mode=0700,nr_inodes=1"))
            return;
        ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.c_str());
        int ready[2], release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            close(ready[0]);
            close(release[1]);
            platform::WindowHandle window = platform::createHiddenWindow(testWindowClass(), "t");
            const char made = window != nullptr ? 1 : 0;
            char byte;
            if (write(ready[1], &made, 1) == 1)
                (void)!read(release[0], &byte, 1);  // until the test closes its end
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        char made = 0;
        EXPECT_EQ(read(ready[0], &made, 1), 1);
        EXPECT_EQ(made, 1) << "the holder made no window";
        EXPECT_EQ(mount(nullptr, runtime.c_str(), nullptr, MS_REMOUNT, "nr_inodes=64"), 0)
            << std::strerror(errno);

        EXPECT_EQ(platform::createHiddenWindow(testWindowClass(), "t"), nullptr);
        char reason[256] = "unchanged";
        EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason)) << reason;
        int sockets = 0;
        for (const auto& entry : fs::recursive_directory_iterator(runtime))
            sockets += entry.is_socket() ? 1 : 0;
        EXPECT_EQ(sockets, 0) << "a window was left listening in the runtime folder";
        close(release[1]);
        close(ready[0]);
        waitpid(holder, nullptr, 0);
    });
}

// A live window whose queue of connections is full still holds its class and
// title: creation is refused there and does not move to the fallback.
TEST(WindowChannelFolder, AWindowIsRefusedWhileALiveWindowTooBusyToAnswerHoldsItsName) {
    PrivateScratch runtime;
    ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string().c_str());
    const std::string path =
        platform::posix::channelPath(makeFolder(runtime / "corvane", 0700), testWindowClass(), "busy");
    const int busy = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(listen(busy, 0), 0);
    std::vector<int> waiting;  // connections it never takes, until one more is refused for now
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        waiting.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
            break;
        }
    }

    EXPECT_EQ(platform::createHiddenWindow(testWindowClass(), "busy"), nullptr);
    char reason[256] = "unchanged";
    EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason)) << reason;
    for (int fd : waiting)
        close(fd);
    close(busy);
}

// A creation refused because a live window holds the class and title has no
// such reason; neither has one that succeeded.
TEST(WindowChannelFolder, ACreationRefusedForALiveWindowHasNoProblemToTell) {
    platform::WindowHandle window = platform::createHiddenWindow(testWindowClass(), "held");
    ASSERT_NE(window, nullptr);
    char reason[256] = "unchanged";
    EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason));
    EXPECT_EQ(platform::createHiddenWindow(testWindowClass(), "held"), nullptr);
    EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason));
    EXPECT_STREQ(reason, "unchanged");
    EXPECT_TRUE(platform::destroyWindow(window));
}

}  // namespace
