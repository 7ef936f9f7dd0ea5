// Where the POSIX window system keeps a user's channel sockets: in the user's
// runtime folder when that is private, else in a folder of the user's own
// under the fallback base, and nowhere (with a reason) when neither is usable.
// Each case builds its runtime folder and fallback base in a temporary folder.
#include "platform/posix/window_channel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_account.h"
#include "platform/window_system.h"
#include "tests/common/private_runtime_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::ChannelFolder;
using platform::posix::userChannelFolder;

// corvane-<effective uid>
std::string fallbackName() {
    // effectiveUserId writes the uid as text into id, bounded by its size; a false return is only
    // recorded as a failure, and the name is still returned.
    char id[64];
    EXPECT_TRUE(platform::effectiveUserId(id, sizeof id));
    return std::string("corvane-") + id;
}

// Reads the bits of the entry itself rather than a link's target, masked to the twelve mode bits,
// so a folder made 0700 reads back as 0700u.
unsigned modeOf(const std::string& path) {
    return static_cast<unsigned>(fs::symlink_status(path).permissions() & fs::perms::mask);
}

// A folder with exactly the given mode.
std::string makeFolder(const std::string& path, unsigned mode) {
    // create_directories also makes missing parents and leaves an existing folder alone, and the
    // replace that follows sets the mode exactly, whatever the umask, so a reused path still ends
    // with the requested mode.
    fs::create_directories(path);
    fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace);
    return path;
}

// One way a runtime folder can be unusable: name labels failures, runtime builds the case in a
// fresh scratch folder, and problem is a fragment that the combined reason must contain.
struct RuntimeCase {
    const char* name;
    // Builds the runtime folder inside the scratch folder; returns what XDG_RUNTIME_DIR would hold.
    std::function<std::string(const TempFolder&)> runtime;
    // The reason given when the fallback is unusable too.
    const char* problem;
};

const std::vector<RuntimeCase>& unusableRuntimeFolders() {
    // Built once on first use; each lambda builds its folder only when called, inside the scratch
    // folder it is given. The newline case expects the reason to show the newline as '?', and the
    // unset case passes an empty string rather than a null pointer.
    static const std::vector<RuntimeCase> cases = {
        {"unset", [](const TempFolder&) { return std::string(); }, "XDG_RUNTIME_DIR is not set"},
        {"relative", [](const TempFolder&) { return std::string("run"); }, "is not an absolute path"},
        {"missing", [](const TempFolder& t) { return t / "no-such-folder"; }, "cannot be read"},
        {"missing, its name breaking the line", [](const TempFolder& t) { return t / "no\nsuch"; },
         "no?such) cannot be read"},
        {"open to others", [](const TempFolder& t) { return makeFolder(t / "run", 0755); }, "has mode 755"},
        {"a file", [](const TempFolder& t) { return t.writeFile("run", "x"); }, "is not a folder"},
        {"a link to a private folder",
         [](const TempFolder& t) {
             // The link's target is private, yet the expected reason is that the runtime path
             // itself is a symbolic link.
             makeFolder(t / "private", 0700);
             fs::create_directory_symlink(t / "private", t / "run");
             return t / "run";
         },
         "is a symbolic link"},
        {"too long for a socket path",
         [](const TempFolder& t) { return makeFolder(t / std::string(100, 'r'), 0700); },
         "is too long a path for the sockets in it"},
    };
    return cases;
}

// The fallback base is made 01777, like a shared temporary folder; a planted fallback open to all
// must not matter, and it must still be empty afterwards, since the private runtime folder is used
// instead.
TEST(WindowChannelFolder, APrivateRuntimeFolderHoldsTheChannelsWhateverStandsInTheFallbacksPlace) {
    TempFolder scratch;
    const std::string runtime = makeFolder(scratch / "run", 0700);
    const std::string base = makeFolder(scratch / "tmp", 01777);
    // What another user could have planted: a folder open to all.
    makeFolder(base + "/" + fallbackName(), 0777);

    const ChannelFolder folder = userChannelFolder(runtime.c_str(), base.c_str());
    EXPECT_EQ(folder.path, runtime + "/corvane");
    EXPECT_EQ(modeOf(folder.path), 0700u);
    EXPECT_TRUE(folder.problem.empty());
    EXPECT_TRUE(fs::is_empty(base + "/" + fallbackName()));
}

TEST(WindowChannelFolder, WithoutAPrivateRuntimeFolderTheFallbackIsMadePrivate) {
    // A fresh scratch folder per case keeps one case's folders from reaching the next; with the
    // fallback's place free, it is created with mode 0700 and no reason is given.
    for (const RuntimeCase& c : unusableRuntimeFolders()) {
        TempFolder scratch;
        const std::string runtime = c.runtime(scratch);
        const std::string base = makeFolder(scratch / "tmp", 01777);
        const ChannelFolder folder = userChannelFolder(runtime.c_str(), base.c_str());
        EXPECT_EQ(folder.path, base + "/" + fallbackName()) << c.name;
        EXPECT_EQ(modeOf(folder.path), 0700u) << c.name;
        EXPECT_TRUE(folder.problem.empty()) << c.name;
    }
}

// Crosses every unusable runtime case with every squat on the fallback, 8 times 3 giving 24 calls;
// each is expected to give an empty path and a single reason naming both failures.
TEST(WindowChannelFolder, NoUsableFolderGivesNoPathAndOneLineSayingWhyForBoth) {
    // What stands at the fallback path before the call, and the reason fragment expected to follow
    // that path.
    struct Squat {
        const char* name;
        std::function<void(const std::string& fallback, const TempFolder&)> plant;
        const char* problem;
    };
    const std::vector<Squat> squats = {
        {"folder open to all", [](const std::string& f, const TempFolder&) { makeFolder(f, 0777); },
         "has mode 777, not 700"},
        {"link to a folder of the user's",
         [](const std::string& f, const TempFolder& t) {
             // The link points at a folder of mode 0700 owned by the user, and it is still
             // expected to be refused for being a link.
             fs::create_directory_symlink(makeFolder(t / "elsewhere", 0700), f);
         },
         "is a symbolic link"},
        {"file", [](const std::string& f, const TempFolder&) { std::ofstream(f) << "x"; }, "is not a folder"},
    };
    for (const RuntimeCase& r : unusableRuntimeFolders()) {
        for (const Squat& s : squats) {
            TempFolder scratch;
            const std::string runtime = r.runtime(scratch);
            const std::string base = makeFolder(scratch / "tmp", 01777);
            const std::string fallback = base + "/" + fallbackName();
            s.plant(fallback, scratch);
            const ChannelFolder folder = userChannelFolder(runtime.c_str(), base.c_str());
            const std::string where = std::string(r.name) + " / " + s.name;
            EXPECT_TRUE(folder.path.empty()) << where;
            // rfind from position 0 can only match at the start, so this checks that the reason
            // begins with the prefix.
            EXPECT_EQ(folder.problem.rfind("no private folder for the window channel: ", 0), 0u) << where;
            EXPECT_NE(folder.problem.find(r.problem), std::string::npos) << where << ": " << folder.problem;
            // The fallback path must be followed directly by a space and its own reason.
            EXPECT_NE(folder.problem.find(fallback + " " + s.problem), std::string::npos)
                << where << ": " << folder.problem;
            // This holds even for the runtime name that contains a newline.
            EXPECT_EQ(folder.problem.find('\n'), std::string::npos) << where;
        }
    }
}

// The window system finds its folder through the process's XDG_RUNTIME_DIR,
// which this test program points at a private folder of its own.
TEST(WindowChannelFolder, TheProcesssRuntimeFolderHoldsItsWindows) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    // Preset so that the check can see that windowsFindable left the buffer untouched when it
    // succeeds.
    char reason[256] = "unchanged";
    EXPECT_TRUE(platform::windowsFindable(reason, sizeof reason));
    EXPECT_STREQ(reason, "unchanged");

    ASSERT_NE(platform::registerWindowClass(
                  "CorvaneChannelFolderTest",
                  [](platform::WindowHandle, unsigned, uintptr_t, intptr_t) -> intptr_t { return 0; }),
              0);
    // Creating the window is expected to place its socket under the corvane folder in the
    // process's runtime folder.
    platform::WindowHandle window = platform::createHiddenWindow("CorvaneChannelFolderTest", "t");
    ASSERT_NE(window, nullptr);
    int sockets = 0;
    // Only sockets are counted, so other entries in the folder do not affect the expected count of
    // one per window.
    for (const auto& entry : fs::directory_iterator(std::string(runtime) + "/corvane"))
        sockets += entry.is_socket() ? 1 : 0;
    EXPECT_EQ(sockets, 1);
    EXPECT_TRUE(platform::destroyWindow(window));
}

}  // namespace
