/*
 * Tests the file system helpers, each TempFolder test on its own fresh folder: finding a file into
 * a FileEntry, descriptor queries, creating one or many directory levels, directory checks,
 * enumeration with an optional pattern, and the temporary folder, working directory and drive
 * lookups. Some helpers report 1 or 0, others 0 or -1 with errno, and the tests pin both the value
 * and the errno. Times are checked against the UTC clock within a minute, and paths are built with
 * the host separator so the same tests run under either path convention.
 */
#include "support/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace OSTKIT {
namespace {

namespace fs = std::filesystem;

// The host's path separator, used wherever a test builds a path by hand.
const char kSeparator = platform::hostPathConventions().separator;

// Converts seconds since the epoch to a DateTime in UTC through gmtime; fields not set here, such
// as milliseconds, stay zero from value{}.
DateTime utcDateTime(std::time_t stamp) {
    const std::tm t = *std::gmtime(&stamp);
    DateTime value{};
    value.year = static_cast<std::uint16_t>(t.tm_year + 1900);
    value.month = static_cast<std::uint8_t>(t.tm_mon + 1);
    value.day = static_cast<std::uint8_t>(t.tm_mday);
    value.hour = static_cast<std::uint8_t>(t.tm_hour);
    value.minute = static_cast<std::uint8_t>(t.tm_min);
    value.second = static_cast<std::uint8_t>(t.tm_sec);
    return value;
}

// True when time lies within a minute of now, in Coordinated Universal Time.
bool isAboutNowInUtc(const DateTime& time) {
    const std::time_t now = std::time(nullptr);
    // A minute either side absorbs the time between writing a file and reading its time; both ends
    // are inclusive.
    const DateTime earliest = utcDateTime(now - 60);
    const DateTime latest = utcDateTime(now + 60);
    return compareDateTime(&earliest, &time) <= 0 && compareDateTime(&time, &latest) <= 0;
}

// Each test of this fixture gets its own temporary folder, which writeFile fills and operator/
// joins paths under.
class FileSystemTest : public ::testing::Test {
  protected:
    TempFolder folder_;
};

// --- findFile and fillFileEntry

TEST_F(FileSystemTest, FindFileFillsTheEntryOfAFile) {
    const std::string file = folder_.writeFile("report.txt", std::string(1234, 'r'));
    FileEntry entry{};
    ASSERT_EQ(findFile(file.c_str(), &entry), 1);
    EXPECT_STREQ(entry.name, "report.txt");
    // path holds only the file name, like name, not the full path passed in; flags is 0 for a
    // plain file.
    EXPECT_STREQ(entry.path, "report.txt");
    EXPECT_EQ(entry.size, 1234);
    EXPECT_EQ(entry.flags, 0u);
    EXPECT_TRUE(isAboutNowInUtc(entry.mtime));
    // A null entry is accepted and the call still reports the match.
    EXPECT_EQ(findFile(file.c_str(), nullptr), 1);
}

TEST_F(FileSystemTest, FindFileMarksADirectory) {
    fs::create_directory(folder_ / "sub");
    FileEntry entry{};
    ASSERT_EQ(findFile((folder_ / "sub").c_str(), &entry), 1);
    EXPECT_STREQ(entry.name, "sub");
    EXPECT_EQ(entry.flags, kFileEntryDirectory);
}

TEST_F(FileSystemTest, FindFileWithWildcardsYieldsAMatch) {
    folder_.writeFile("one.txt", "1");
    folder_.writeFile("two.dat", "22");
    FileEntry entry{};
    ASSERT_EQ(findFile((folder_ / "*.dat").c_str(), &entry), 1);
    EXPECT_STREQ(entry.name, "two.dat");
    EXPECT_EQ(entry.size, 2);
    // With no match the result is 0.
    EXPECT_EQ(findFile((folder_ / "*.none").c_str(), &entry), 0);
}

TEST_F(FileSystemTest, FindFileOfAMissingPathLeavesTheEntryUntouched) {
    FileEntry entry;
    // Filling with a marker byte before the call makes any write to the entry show in the byte
    // comparison.
    std::memset(&entry, 0xAB, sizeof entry);
    FileEntry before = entry;
    EXPECT_EQ(findFile((folder_ / "missing.txt").c_str(), &entry), 0);
    EXPECT_EQ(std::memcmp(&entry, &before, sizeof entry), 0);
}

TEST(FillFileEntry, JoinsTheSizeWordsAndCutsLongNames) {
    platform::FoundFile found{};
    // The directory attribute together with another attribute bit still maps to
    // kFileEntryDirectory alone.
    found.attributes = platform::kDirectoryAttribute | 0x20;
    found.sizeHigh = 0x1;
    found.sizeLow = 0x80000002u;
    found.lastWriteTime = platform::FileTime{0x01ecd020u, 0x01cc987eu};  // 2011-11-01 10:07:05.250 UTC
    std::memset(found.name, 'n', 258);
    found.name[258] = '\0';
    FileEntry entry;
    std::memset(&entry, 0xAB, sizeof entry);
    fillFileEntry(&found, &entry);
    // sizeHigh supplies the upper 32 bits and sizeLow the lower: 0x1 << 32 plus 0x80000002 gives
    // 0x180000002.
    EXPECT_EQ(entry.size, 0x180000002ll);
    EXPECT_EQ(entry.flags, kFileEntryDirectory);
    // The 258-character name is cut to 254 characters, and path gets the same text.
    EXPECT_EQ(std::string(entry.name), std::string(254, 'n'));
    EXPECT_STREQ(entry.path, entry.name);
    EXPECT_EQ(entry.mtime.year, 2011);
    EXPECT_EQ(entry.mtime.hour, 10);
    EXPECT_EQ(entry.mtime.milliseconds, 250);
}

// --- descriptor helpers

TEST_F(FileSystemTest, DescriptorHelpersReportAnOpenFile) {
    const std::string file = folder_.writeFile("data.bin", std::string(4321, 'd'));
    // Opens the file just written so the descriptor helpers run on a real file of 4321 bytes.
    const int descriptor = platform::openForOverwrite(file.c_str());
    ASSERT_GE(descriptor, 0);
    std::int64_t size = -1;
    EXPECT_EQ(getFileSize(descriptor, &size), 1);
    EXPECT_EQ(size, 4321);
    // flushFd reports success as non-zero.
    EXPECT_NE(flushFd(descriptor), 0);
    DateTime written{};
    EXPECT_EQ(getFileWriteTime(descriptor, &written), 1);
    EXPECT_TRUE(isAboutNowInUtc(written));
    EXPECT_EQ(getFileWriteTime(descriptor, nullptr), 1);
    platform::closeDescriptor(descriptor);
}

TEST(DescriptorHelpers, ADescriptorWithoutAFileFails) {
    std::int64_t size = 77;
    DateTime written{};
    // Descriptor -1 makes flushFd and getFileSize return 0, leaves size as it was, and makes
    // getFileWriteTime return -1.
    EXPECT_EQ(flushFd(-1), 0);
    EXPECT_EQ(getFileSize(-1, &size), 0);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(getFileWriteTime(-1, &written), -1);
}

// --- makeDir, makeDirs, makeDirsIn

TEST_F(FileSystemTest, MakeDirCreatesOneLevel) {
    EXPECT_EQ(makeDir((folder_ / "one").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "one"));
    // errno is cleared so that EEXIST is known to come from this second call; a missing parent
    // then gives ENOENT.
    errno = 0;
    EXPECT_EQ(makeDir((folder_ / "one").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(makeDir((folder_ / "a/b").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileSystemTest, MakeDirsCreatesEveryMissingLevel) {
    fs::create_directory(folder_ / "a");
    const std::string target = folder_ / "a/b/c";
    // Stderr is captured to show that repeats and a trailing separator succeed silently; only b
    // and c are made under the existing a.
    testing::internal::CaptureStderr();
    EXPECT_EQ(makeDirs(target.c_str(), 0), 0);
    EXPECT_EQ(makeDirs(target.c_str(), 0), 0);
    EXPECT_EQ(makeDirs((target + kSeparator).c_str(), 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_directory(target));
}

TEST_F(FileSystemTest, MakeDirsCollapsesDoubledSeparators) {
    // Doubled separators after the folder and between levels still yield the directories x and y.
    const std::string target =
        folder_.path().string() + kSeparator + kSeparator + "x" + kSeparator + kSeparator + "y";
    EXPECT_EQ(makeDirs(target.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "x/y"));
}

TEST_F(FileSystemTest, MakeDirsOfAFilePathCreatesOnlyItsDirectory) {
    const std::string file = folder_ / "x/y/file.txt";
    // A second argument of 1 treats the last part as a file name: its directories are made, the
    // file itself is not.
    EXPECT_EQ(makeDirs(file.c_str(), 1), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "x/y"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileSystemTest, MakeDirsOfABareFileNameHasNothingToDo) {
    // The working directory is the folder, and a bare name has no directory part, so nothing is
    // created.
    fs::current_path(folder_.path());
    EXPECT_EQ(makeDirs("file.txt", 1), 0);
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(FileSystemTest, MakeDirsOfARelativePathWorksFromTheWorkingDirectory) {
    // Relative paths resolve against the working directory set here.
    fs::current_path(folder_.path());
    const std::string relative = std::string("r") + kSeparator + "s";
    EXPECT_EQ(makeDirs(relative.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "r/s"));
}

TEST_F(FileSystemTest, MakeDirsReportsTheLevelThatAFileBlocks) {
    const std::string blocker = folder_.writeFile("blocker", "x");
    testing::internal::CaptureStderr();
    errno = 0;
    // A file where a directory level should go fails with EEXIST, and the stderr line names the
    // blocking level rather than the full path.
    EXPECT_EQ(makeDirs((blocker + kSeparator + "sub").c_str(), 0), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed with " + blocker + ", errno=" + std::to_string(EEXIST) + "\n");
}

TEST_F(FileSystemTest, MakeDirsOfAnExistingFileIsNoSuccess) {
    const std::string file = folder_.writeFile("plain", "x");
    testing::internal::CaptureStderr();
    // An existing file as the whole target also fails with EEXIST and a stderr line, and the file
    // is left as it was.
    EXPECT_EQ(makeDirs(file.c_str(), 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed with " + file + ", errno=" + std::to_string(EEXIST) + "\n");
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(FileSystemTest, MakeDirsRefusesAPathLongerThanItsLimit) {
    // Levels of 100 characters under the folder, filled up to the limit exactly.
    std::string path = folder_.path().string();
    // Adds 100-character levels while one more, with its separator, still fits within
    // kMaxMakeDirsPathLength.
    while (path.size() + 101 <= kMaxMakeDirsPathLength)
        path += kSeparator + std::string(100, 'l');
    // The last level takes the rest less one character for its separator, so the total is the
    // limit exactly.
    path += kSeparator + std::string(kMaxMakeDirsPathLength - path.size() - 1, 'e');
    ASSERT_EQ(path.size(), kMaxMakeDirsPathLength);

    const std::string tooLong = path + "x";
    testing::internal::CaptureStderr();
    errno = 0;
    // One character over the limit fails with ENAMETOOLONG before any level is created and without
    // a stderr line; the exact limit is then accepted.
    EXPECT_EQ(makeDirs(tooLong.c_str(), 0), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_empty(folder_.path()));

    EXPECT_EQ(makeDirs(path.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(FileSystemTest, MakeDirsInPutsThePathUnderTheBase) {
    const std::string base = folder_.path().string();
    const std::string path = std::string("p") + kSeparator + "q";
    EXPECT_EQ(makeDirsIn(base.c_str(), path.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "p/q"));
    // A base with a trailing separator works too, and flag 1 makes only the directories of the
    // file path.
    EXPECT_EQ(makeDirsIn((base + kSeparator).c_str(), "f/g/name.txt", 1), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "f/g"));
    EXPECT_FALSE(fs::exists(folder_ / "f/g/name.txt"));
    fs::current_path(folder_.path());
    // An empty or null base puts the path under the working directory, which is the folder here.
    EXPECT_EQ(makeDirsIn("", "t", 0), 0);
    EXPECT_EQ(makeDirsIn(nullptr, "u", 0), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "t"));
    EXPECT_TRUE(fs::is_directory(folder_ / "u"));
}

TEST(MakeDirs, RefusesAMissingOrEmptyPath) {
    errno = 0;
    // A null path gives EINVAL, an empty one ENOENT, both returning -1.
    EXPECT_EQ(makeDirs(nullptr, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(makeDirs("", 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

// --- isDirectory

TEST_F(FileSystemTest, IsDirectoryIgnoresOneTrailingSeparator) {
    fs::create_directory(folder_ / "dir");
    const std::string file = folder_.writeFile("file", "x");
    const std::string dir = folder_ / "dir";
    struct Case {
        std::string path;
        int expected;
    };
    // A trailing separator after a directory still counts; after a file it does not make it a
    // directory; missing and empty paths give 0.
    const Case cases[] = {
        {dir, 1}, {dir + kSeparator, 1}, {file, 0}, {file + kSeparator, 0}, {folder_ / "missing", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDirectory(c.path.c_str()), c.expected) << c.path;
    EXPECT_EQ(isDirectory(nullptr), 0);
}

TEST(IsDirectory, TheRootOfAHostWithoutDrivesIsADirectory) {
    if (platform::hostPathConventions().driveLetters)
        GTEST_SKIP() << "the host has drives";
    // Without drive letters the lone separator is the root: it is a directory, and makeDirs on it
    // succeeds with nothing to make.
    EXPECT_EQ(isDirectory(std::string(1, kSeparator).c_str()), 1);
    EXPECT_EQ(makeDirs(std::string(1, kSeparator).c_str(), 0), 0);
}

// --- openDir, nextDirEntry, closeDir

class DirIteratorTest : public FileSystemTest {
  protected:
    void SetUp() override {
        // Four files, one starting with a dot and one with an upper-case extension, plus one
        // subdirectory: five entries besides . and ..
        folder_.writeFile("one.txt", "1");
        folder_.writeFile("two.TXT", "22");
        folder_.writeFile("three.dat", "333");
        folder_.writeFile(".hidden", "");
        fs::create_directory(folder_ / "sub");
    }

    // Every entry that the enumeration yields, by name.
    std::map<std::string, FileEntry> enumerate(const std::string& directory, const char* pattern) {
        std::map<std::string, FileEntry> entries;
        // A failed openDir is reported and the map stays empty; otherwise entries are collected
        // until nextDirEntry stops returning 1, after which done must be 1, a further call 0 and
        // closeDir 1.
        DirIterator* iterator = openDir(directory.c_str(), pattern);
        EXPECT_NE(iterator, nullptr);
        if (iterator == nullptr)
            return entries;
        FileEntry entry{};
        while (nextDirEntry(iterator, &entry) == 1)
            entries[entry.name] = entry;
        EXPECT_EQ(iterator->done, 1);
        EXPECT_EQ(nextDirEntry(iterator, &entry), 0) << "the end is final";
        EXPECT_EQ(closeDir(iterator), 1);
        return entries;
    }
};

TEST_F(DirIteratorTest, YieldsEveryEntryButTheDotEntries) {
    const std::string directory = folder_.path().string();
    const auto entries = enumerate(directory, nullptr);
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& [name, entry] : entries) {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        // Unlike findFile, entries from openDir carry the directory, a separator and the name as
        // path.
        EXPECT_EQ(std::string(entry.path), directory + kSeparator + name);
    }
    EXPECT_EQ(entries.at("three.dat").size, 3);
    EXPECT_EQ(entries.at("three.dat").flags, 0u);
    EXPECT_EQ(entries.at("sub").flags, kFileEntryDirectory);
    // A leading dot does not hide a file; only . and .. are left out.
    EXPECT_EQ(entries.count(".hidden"), 1u);
}

TEST_F(DirIteratorTest, KeepsOnlyTheEntriesThatMatchThePattern) {
    const auto entries = enumerate(folder_.path().string(), "*.txt");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count("one.txt"), 1u);
    // "*.txt" matches "two.TXT" as well, so the pattern match here ignores case.
    EXPECT_EQ(entries.count("two.TXT"), 1u);
    EXPECT_TRUE(enumerate(folder_.path().string(), "*.none").empty());
}

TEST_F(DirIteratorTest, AMissingDirectoryEndsAtOnce) {
    // openDir still returns an iterator for a missing directory; it simply yields nothing.
    EXPECT_TRUE(enumerate(folder_ / "missing", nullptr).empty());
}

TEST_F(DirIteratorTest, ADirectoryBeyondTheSearchBufferEndsAtOnce) {
    // The folder spelt with redundant "./" levels up to the longest length searched.
    std::string justFits = folder_.path().string();
    // Each separator and "." adds two characters while naming the same folder; one trailing
    // separator makes up an odd remainder, so the length is exactly kMaxEnumeratedDirectoryLength.
    while (justFits.size() + 2 <= kMaxEnumeratedDirectoryLength)
        justFits += std::string(1, kSeparator) + ".";
    if (justFits.size() < kMaxEnumeratedDirectoryLength)
        justFits += kSeparator;
    ASSERT_EQ(justFits.size(), kMaxEnumeratedDirectoryLength);
    EXPECT_EQ(enumerate(justFits, "*.txt").size(), 2u);
    // One character more and the enumeration yields nothing, rather than searching a shortened
    // path.
    EXPECT_TRUE(enumerate(justFits + kSeparator, "*.txt").empty());
}

TEST_F(DirIteratorTest, EntryPathsAreCutToTheirField) {
    // A directory spelt with many redundant "./" levels, so that directory,
    // separator and name exceed 510 characters.
    std::string directory = folder_.path().string();
    // Appending separator and "." until at least 600 characters makes the directory spelling alone
    // longer than the path field.
    while (directory.size() < 600)
        directory += std::string(1, kSeparator) + ".";
    const auto entries = enumerate(directory, "one.txt");
    ASSERT_EQ(entries.size(), 1u);
    const FileEntry& entry = entries.at("one.txt");
    // path is cut to 510 characters, all of them from the directory spelling, so no name part is
    // left.
    EXPECT_EQ(std::strlen(entry.path), 510u);
    EXPECT_EQ(std::string(entry.path), directory.substr(0, 510));
}

TEST(OpenDir, RefusesAMissingDirectoryArgument) {
    // A null directory gives nullptr rather than an iterator.
    EXPECT_EQ(openDir(nullptr, "*"), nullptr);
}

// --- getTempDir, changeDir, findDriveByVolumeLabel

TEST(GetTempDir, CopiesTheTemporaryFolderWhenItFits) {
    const ScopedEnvironment temporaryFolder("TMPDIR", "/var/tmp");
    const std::string expected = platform::temporaryDirectory();
    char buffer[4096];
    // getTempDir needs room for the text and its terminator: length + 1 succeeds, while length
    // alone and 0 fail and leave the buffer untouched.
    EXPECT_EQ(getTempDir(buffer, expected.size() + 1), 1);
    EXPECT_EQ(buffer, expected);
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(getTempDir(buffer, expected.size()), 0);
    EXPECT_EQ(getTempDir(buffer, 0), 0);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(FileSystemTest, ChangeDirEntersADirectory) {
    fs::create_directory(folder_ / "inner");
    EXPECT_EQ(changeDir((folder_ / "inner").c_str()), 0);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder_.path() / "inner"));
    // A failed changeDir returns -1 and keeps the working directory.
    EXPECT_EQ(changeDir((folder_ / "missing").c_str()), -1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder_.path() / "inner"));
}

TEST(FindDriveByVolumeLabel, FindsNothingOnAHostWithoutDrives) {
    if (platform::hostPathConventions().driveLetters)
        GTEST_SKIP() << "the host has drives";
    char drive = '?';
    // With no drives no label can match: 0 is returned and drive is not written.
    EXPECT_EQ(findDriveByVolumeLabel("SYSTEM", &drive), 0);
    EXPECT_EQ(drive, '?');
}

}  // namespace
}  // namespace OSTKIT
