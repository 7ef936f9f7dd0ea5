// The file-system helpers on Windows paths: drive letters, '\\' with '/' also
// read, names compared without regard to case, network paths and drives.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_system.h"
#include "support/file_system.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace OSTKIT {
namespace {

namespace fs = std::filesystem;

// Fixture whose TempFolder is the working area for each test; every path below is built by
// appending to root(), and folder_.path() is used for the std::filesystem checks on the same
// entries.
class WindowsPathsTest : public ::testing::Test {
  protected:
    // The test folder as Windows spells it: "C:\...\corvane-test-...".
    std::string root() const { return folder_.path().string(); }

    TempFolder folder_;
};

// The other tests rely on root() being a drive path: a letter, then ":\", as checked here;
// isAbsolutePath must answer 1 for it.
TEST_F(WindowsPathsTest, TheTestFolderIsADrivePath) {
    const std::string path = root();
    ASSERT_GE(path.size(), 3u);
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(path[0])));
    EXPECT_EQ(path.substr(1, 2), ":\\");
    EXPECT_EQ(isAbsolutePath(path.c_str()), 1);
}

// Only "a" exists beforehand, so the first call must create b and c, and the repeated call shows
// that levels already present are not an error. With the second argument 1 the last component is
// taken as a file name: x and y are created but file.txt is not. The captured stderr must stay
// empty, so none of these calls prints.
TEST_F(WindowsPathsTest, MakeDirsCreatesTheMissingLevelsBelowADrive) {
    fs::create_directory(folder_.path() / "a");
    testing::internal::CaptureStderr();
    EXPECT_EQ(makeDirs((root() + "\\a\\b\\c").c_str(), 0), 0);
    EXPECT_EQ(makeDirs((root() + "\\a\\b\\c").c_str(), 0), 0);
    // '/' is read as '\\', and doubled separators collapse.
    EXPECT_EQ(makeDirs((root() + "/a//b/d/").c_str(), 0), 0);
    EXPECT_EQ(makeDirs((root() + "\\x\\y\\file.txt").c_str(), 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_directory(folder_.path() / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(folder_.path() / "a" / "b" / "d"));
    EXPECT_TRUE(fs::is_directory(folder_.path() / "x" / "y"));
    EXPECT_FALSE(fs::exists(folder_.path() / "x" / "y" / "file.txt"));
}

// The name alone is kMaxMakeDirsPathLength characters, so with the root and separator the path is
// over the limit; the call must fail with ENAMETOOLONG and the folder must still be empty. errno
// is cleared first so an earlier ENAMETOOLONG cannot satisfy the check.
TEST_F(WindowsPathsTest, MakeDirsRefusesAPathBeyondItsLimitWithoutCreatingAnything) {
    const std::string tooLong = root() + "\\" + std::string(kMaxMakeDirsPathLength, 'l');
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_EQ(makeDirs(tooLong.c_str(), 0), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// Creating a share under a server that does not answer fails; a bare "\\server" with no share is
// refused with EINVAL. errno is reset only before the second call, so only that call's errno is
// checked. Neither failure may write to stderr.
TEST(WindowsNetworkPaths, AShareThatCannotBeCreatedFailsWithoutPrinting) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(makeDirs("\\\\corvane-no-such-server\\share", 0), -1);
    errno = 0;
    EXPECT_EQ(makeDirs("\\\\corvane-no-such-server", 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// One trailing separator is dropped and the name matches without regard to case ("DIR" finds
// "dir"); with two trailing separators the answer is 0.
TEST_F(WindowsPathsTest, IsDirectoryDropsOneTrailingSeparatorAfterADrivePath) {
    fs::create_directory(folder_.path() / "dir");
    EXPECT_EQ(isDirectory((root() + "\\dir\\").c_str()), 1);
    EXPECT_EQ(isDirectory((root() + "\\DIR").c_str()), 1);
    EXPECT_EQ(isDirectory((root() + "\\dir\\\\").c_str()), 0);
}

// The entry reports the name as stored and the 300 bytes written. A '/' before a wildcard pattern
// works as a separator, and a pattern under a missing directory returns 0.
TEST_F(WindowsPathsTest, FindFileComparesNamesWithoutRegardToCase) {
    folder_.writeFile("Report.txt", std::string(300, 'r'));
    FileEntry entry{};
    ASSERT_EQ(findFile((root() + "\\REPORT.TXT").c_str(), &entry), 1);
    EXPECT_STREQ(entry.name, "Report.txt") << "the name as the directory holds it";
    EXPECT_EQ(entry.size, 300);
    ASSERT_EQ(findFile((root() + "/*.TXT").c_str(), &entry), 1);
    EXPECT_STREQ(entry.name, "Report.txt");
    EXPECT_EQ(findFile((root() + "\\missing\\*.txt").c_str(), &entry), 0);
}

// Entries are collected in a map by name, so their order does not matter. Three entries means "."
// and ".." are not returned and "README", which has no dot, is still yielded. Each path is the
// root, a '\', then the name.
TEST_F(WindowsPathsTest, EnumerationYieldsDrivePathsAndNamesWithoutDots) {
    folder_.writeFile("one.txt", "1");
    folder_.writeFile("README", "22");
    fs::create_directory(folder_.path() / "Sub");
    DirIterator* iterator = openDir(root().c_str(), nullptr);
    ASSERT_NE(iterator, nullptr);
    std::map<std::string, FileEntry> entries;
    FileEntry entry{};
    while (nextDirEntry(iterator, &entry) == 1)
        entries[entry.name] = entry;
    closeDir(iterator);
    ASSERT_EQ(entries.size(), 3u) << "\"*.*\" also yields names without a dot";
    EXPECT_EQ(std::string(entries.at("README").path), root() + "\\README");
    EXPECT_EQ(entries.at("README").size, 2);
    EXPECT_EQ(entries.at("Sub").flags, kFileEntryDirectory);
}

// fs::equivalent is used instead of comparing strings, since the current path may be spelled
// differently from root().
TEST_F(WindowsPathsTest, ChangeDirSelectsTheDriveAndEntersTheDirectory) {
    fs::create_directory(folder_.path() / "inner");
    EXPECT_EQ(changeDir((root() + "\\inner").c_str()), 0);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder_.path() / "inner"));
    // A lower-case drive letter selects the same drive.
    std::string lowerDrive = root();
    lowerDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
    EXPECT_EQ(changeDir(lowerDrive.c_str()), 0);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder_.path()));
}

TEST_F(WindowsPathsTest, ChangeDirToAMissingDriveFailsWithoutMoving) {
    // The first letter from the end of the alphabet that names no drive.
    char missing = '\0';
    char label[1024];
    for (char letter = 'Y'; letter >= 'D' && missing == '\0'; --letter) {
        if (!platform::driveVolumeLabel(letter, label, sizeof label) &&
            !fs::exists(std::string(1, letter) + ":\\"))
            missing = letter;
    }
    ASSERT_NE(missing, '\0');
    // A known current directory is set first so the final check can show that neither failed
    // changeDir moved it; "1:" is not a drive letter and also gives -2.
    fs::current_path(folder_.path());
    EXPECT_EQ(changeDir((std::string(1, missing) + ":\\somewhere").c_str()), -2);
    EXPECT_EQ(changeDir("1:\\not-a-drive"), -2);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder_.path()));
}

// The expected answer is the first letter from A whose volume query succeeds; its label is lowered
// so the lookup must ignore case. A label no drive has gives 0 and leaves found at '?'.
TEST(WindowsDrives, FindDriveByVolumeLabelTakesTheFirstDriveWithoutRegardToCase) {
    char label[1024];
    char expected = '\0';
    std::string wanted;
    for (char letter = 'A'; letter <= 'Z' && expected == '\0'; ++letter) {
        if (platform::driveVolumeLabel(letter, label, sizeof label)) {
            expected = letter;
            wanted = label;
        }
    }
    ASSERT_NE(expected, '\0') << "no drive answers the volume query";
    for (char& c : wanted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char found = '?';
    EXPECT_EQ(findDriveByVolumeLabel(wanted.c_str(), &found), 1);
    EXPECT_EQ(found, expected);

    found = '?';
    EXPECT_EQ(findDriveByVolumeLabel("CORVANE NO SUCH LABEL", &found), 0);
    EXPECT_EQ(found, '?');
}

// Each ScopedEnvironment restores TEMP when its scope ends. With TEMP unset, "C:\TEMP" is 7
// characters and fits a buffer of 8 with its terminator; a buffer of 7 is too small, so 0 is
// returned and the buffer is left as it was.
TEST(WindowsTempDir, IsTempOrCTempWhenItIsNotSet) {
    char buffer[64];
    {
        const ScopedEnvironment temp("TEMP", "D:\\Scratch");
        EXPECT_EQ(getTempDir(buffer, sizeof buffer), 1);
        EXPECT_STREQ(buffer, "D:\\Scratch");
    }
    const ScopedEnvironment unset("TEMP", nullptr);
    EXPECT_EQ(getTempDir(buffer, 8), 1);
    EXPECT_STREQ(buffer, "C:\\TEMP");
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(getTempDir(buffer, 7), 0);
    EXPECT_STREQ(buffer, "untouched");
}

}  // namespace
}  // namespace OSTKIT
