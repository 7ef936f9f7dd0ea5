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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_account.h"
#include "platform/window_system.h"
#include "tests/common/private_runtime_folder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::ChannelFolder;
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
// file systems it mounts (full or read-only ones, which only root can make)
// vanish with it. The child's failures are the test's. Root only.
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
// (full: no inode left beyond its root); read-only when readOnly.
void mountTmpfs(const std::string& path, const std::string& options, bool readOnly = false) {
    const std::string all =
        options + ",uid=" + std::to_string(geteuid()) + ",gid=" + std::to_string(getegid());
    ASSERT_EQ(
        mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), all.c_str()),
        0)
        << path << ": " << std::strerror(errno);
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

    // runtimeVariable: what XDG_RUNTIME_DIR holds, nothing when it is unset.
    ChannelFolder choose(const std::optional<std::string>& runtimeVariable, FolderUse use) const {
        return userChannelFolder(
            {runtimeVariable ? runtimeVariable->c_str() : nullptr, runUser.c_str(), tmp.c_str()}, use);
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
         "is too long a path for the sockets in it"},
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
        EXPECT_EQ(folder.path, p.fallback()) << c.name;
        EXPECT_EQ(modeOf(folder.path), 0700u) << c.name;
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

// A start that listens and cannot make "corvane" in a private runtime folder
// listens in the fallback; looking must then look there too. Looking cannot
// tell whether the runtime's channel folder could be made, so with no
// "corvane" in the runtime folder it looks in a folder of the user's own in the
// fallback's place, and else where the first listener will make it.
TEST(WindowChannelFolder, LookingWhereTheRuntimeFolderHoldsNoChannelFolderFindsAListenerThatFellBack) {
    struct Case {
        const char* name;
        std::function<void(const Places&)> plant;  // what stands in the fallback's place
        bool looksInTheFallback;
    };
    const std::vector<Case> cases = {
        {"a private folder of the user's", [](const Places& p) { makeFolder(p.fallback(), 0700); }, true},
        {"a folder of the user's open to others", [](const Places& p) { makeFolder(p.fallback(), 0755); },
         true},
        {"nothing", [](const Places&) {}, false},
        {"a link to a folder of the user's",
         [](const Places& p) { makeLinkToPrivateFolder(p, p.fallback()); }, false},
        {"a file", [](const Places& p) { std::ofstream(p.fallback()) << "x"; }, false},
    };
    for (const Case& c : cases) {
        Places p;
        const std::string runtime = makeFolder(p.scratch / "run", 0700);
        c.plant(p);
        const ChannelFolder looked = p.choose(runtime, FolderUse::look);
        EXPECT_EQ(looked.path, c.looksInTheFallback ? p.fallback() : runtime + "/corvane") << c.name;
        EXPECT_TRUE(looked.problem.empty()) << c.name << ": " << looked.problem;
        EXPECT_TRUE(fs::is_empty(runtime)) << c.name << ": looking made something";
    }
}

// Runtime folders that are private but cannot take a new entry.
struct UnwritableRuntime {
    const char* name;
    const char* options;
    bool readOnly;
    const char* error;
};

// Runs body once per such runtime folder, each time among places of its own and
// in a mount namespace of its own where "run" in the scratch folder is that
// runtime folder. Root only.
void inEachUnwritableRuntime(
    const std::function<void(const UnwritableRuntime&, const Places&, const std::string& runtime)>& body) {
    const std::vector<UnwritableRuntime> runtimes = {
        {"out of inodes", "mode=0700,nr_inodes=1", false, "No space left on device"},
        {"read-only", "mode=0700", true, "Read-only file system"},
    };
    for (const UnwritableRuntime& r : runtimes) {
        Places p;
        const std::string runtime = makeFolder(p.scratch / "run", 0700);
        inPrivateMountNamespace([&] {
            mountTmpfs(runtime, r.options, r.readOnly);
            body(r, p, runtime);
        });
    }
}

TEST(WindowChannelFolder, ARuntimeFolderThatCannotTakeTheChannelFolderSendsListenerAndLookerToTheFallback) {
    if (!runsAsRoot())
        GTEST_SKIP() << "making a full or read-only file system needs root";
    inEachUnwritableRuntime([](const UnwritableRuntime& r, const Places& p, const std::string& runtime) {
        // Before any start listened, there is nothing to find anywhere.
        EXPECT_EQ(p.choose(runtime, FolderUse::look).path, runtime + "/corvane") << r.name;

        const ChannelFolder listened = p.choose(runtime, FolderUse::listen);
        EXPECT_EQ(listened.path, p.fallback()) << r.name << ": " << listened.problem;
        EXPECT_EQ(modeOf(p.fallback()), 0700u) << r.name;
        const ChannelFolder looked = p.choose(runtime, FolderUse::look);
        EXPECT_EQ(looked.path, listened.path) << r.name << ": " << looked.problem;
        EXPECT_TRUE(fs::is_empty(runtime)) << r.name;
    });
}

// When no folder can be made, listening names each folder and why, "cannot be
// made" with the system's reason included.
TEST(WindowChannelFolder, FoldersThatCannotBeMadeAreNamedWithTheReason) {
    if (!runsAsRoot())
        GTEST_SKIP() << "making a full or read-only file system needs root";
    inEachUnwritableRuntime([](const UnwritableRuntime& r, const Places& p, const std::string& runtime) {
        mountTmpfs(p.tmp, "mode=1777", true);
        for (const Runtime& variable : {Runtime(runtime), unset}) {
            const std::string where = std::string(r.name) + (variable ? "" : ", no runtime folder");
            const ChannelFolder folder = p.choose(variable, FolderUse::listen);
            EXPECT_TRUE(folder.path.empty()) << where;
            const std::string runtimePart =
                variable ? runtime + "/corvane cannot be made (" + r.error + ")"
                         : expanded("XDG_RUNTIME_DIR is not set and {user runtime} cannot be read", p);
            EXPECT_EQ(folder.problem.rfind("no private folder for the window channel: " + runtimePart, 0), 0u)
                << where << ": " << folder.problem;
            EXPECT_NE(
                folder.problem.find(", and " + p.fallback() + " cannot be made (Read-only file system)"),
                std::string::npos)
                << where << ": " << folder.problem;
        }
    });
}

const char* testWindowClass() {
    static const bool registered =
        platform::registerWindowClass(
            "CorvaneChannelFolderTest",
            [](platform::WindowHandle, unsigned, uintptr_t, intptr_t) -> intptr_t { return 0; }) != 0;
    EXPECT_TRUE(registered);
    return "CorvaneChannelFolderTest";
}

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

// A start that can look (nothing is there to find) but cannot listen: creating
// its window says what could not be made and why, in the line windowsFindable
// would give. Each case has a /tmp of its own, read-only, holding a runtime
// folder with room for nothing, or for the channel folder but not its files.
TEST(WindowChannelFolder, AFailedCreationSaysWhatCouldNotBeMadeAndWhy) {
    if (!runsAsRoot())
        GTEST_SKIP() << "making a full or read-only file system needs root";
    struct Case {
        const char* runtimeInodes;  // the runtime file system's root takes one
        std::string problemStart;
        std::string problemEnd;
    };
    const std::vector<Case> cases = {
        {"1",
         "no private folder for the window channel: /tmp/run/corvane cannot be made (No space left on "
         "device), "
         "and /tmp/corvane-" +
             userId() + " cannot be made (Read-only file system)",
         ""},
        {"2", "the window channel /tmp/run/corvane/w-", ".lock cannot be made (No space left on device)"},
    };
    for (const Case& c : cases) {
        inPrivateMountNamespace([&] {
            mountTmpfs("/tmp", "mode=1777");
            ASSERT_EQ(mkdir("/tmp/run", 0700), 0) << std::strerror(errno);
            mountTmpfs("/tmp/run", std::string("mode=0700,nr_inodes=") + c.runtimeInodes);
            ASSERT_EQ(mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
            ScopedEnvironment variable("XDG_RUNTIME_DIR", "/tmp/run");

            char reason[512] = "unchanged";
            EXPECT_TRUE(platform::windowsFindable(reason, sizeof reason)) << reason;
            EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason));
            EXPECT_EQ(platform::createHiddenWindow(testWindowClass(), "t"), nullptr);
            ASSERT_TRUE(platform::windowCreationProblem(reason, sizeof reason));
            const std::string problem = reason;
            EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << problem;
            EXPECT_EQ(problem.size() - std::min(problem.size(), c.problemEnd.size()),
                      problem.rfind(c.problemEnd))
                << problem;
            // A later call that fails for another reason (an unknown class) has none.
            EXPECT_EQ(platform::createHiddenWindow("NoSuchClass", "t"), nullptr);
            EXPECT_FALSE(platform::windowCreationProblem(reason, sizeof reason));
        });
    }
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
