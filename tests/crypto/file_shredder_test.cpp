#include "crypto/file_shredder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "support/file_entry.h"
#include "tests/support/temp_folder.h"

namespace corvane {
namespace {

constexpr char kOriginal = 0x5A;

std::string bytes(std::size_t count, unsigned char value) {
    return std::string(count, static_cast<char>(value));
}

// Records every progress report, with the file's bytes at that moment and the
// tick count around the call, and answers 0 at one chosen report.
struct Recorder {
    std::string file;       // whose bytes are captured at each report; none when empty
    int stopAtReport = -1;  // index of the report answered with 0; -1: never
    std::vector<int> percents;
    std::vector<std::string> contents;
    std::vector<std::uint32_t> ticksAtEntry;
    std::vector<std::uint32_t> ticksAtExit;

    static int report(void* user, int percent) {
        auto* self = static_cast<Recorder*>(user);
        self->ticksAtEntry.push_back(platform::millisecondsSinceSystemStart());
        self->percents.push_back(percent);
        if (!self->file.empty())
            self->contents.push_back(TempFolder::contentOf(self->file));
        const bool stop = static_cast<int>(self->percents.size()) - 1 == self->stopAtReport;
        self->ticksAtExit.push_back(platform::millisecondsSinceSystemStart());
        return stop ? 0 : 1;
    }
};

// The number of descriptors the process holds, or -1 where the host cannot tell.
// Windows lists its run-time library's descriptors nowhere (under Wine,
// /proc/self/fd shows Wine's own, which come and go).
int openDescriptorCount() {
#ifdef _WIN32
    return -1;
#endif
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/self/fd", error);
    if (error)
        return -1;
    return static_cast<int>(std::distance(entries, std::filesystem::directory_iterator()));
}

// Every test also checks that the shredder closed the file on its way out.
class FileShredder : public ::testing::Test {
  protected:
    void SetUp() override { descriptorsBefore_ = openDescriptorCount(); }
    void TearDown() override {
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore_) << "a descriptor leaked";
    }

    std::string makeFile(const std::string& name, std::size_t size) const {
        return folder_.writeFile(name, std::string(size, kOriginal));
    }

    TempFolder folder_;

  private:
    int descriptorsBefore_ = -1;
};

// A 100,000-byte file over 3 passes: each pass writes 65,535 and then 34,465
// bytes, and the file shows each chunk when its report arrives.
TEST_F(FileShredder, OverwritesInChunksAndReportsEachNewPercentage) {
    const std::string file = makeFile("data.bin", 100000);
    Recorder recorder;
    recorder.file = file;
    ASSERT_EQ(shredFile(file.c_str(), 3, &Recorder::report, &recorder), 0);

    struct Report {
        int percent;
        unsigned char firstChunk;  // bytes 0 to 65,534
        unsigned char rest;        // bytes 65,535 to 99,999
    };
    const Report expected[] = {
        {21, 0xF6, kOriginal}, {33, 0xF6, 0xF6}, {55, 0x00, 0xF6},
        {66, 0x00, 0x00},      {88, 0xFF, 0x00}, {100, 0xFF, 0xFF},
    };
    ASSERT_EQ(recorder.percents.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(recorder.percents[i], expected[i].percent);
        EXPECT_EQ(recorder.contents[i], bytes(65535, expected[i].firstChunk) + bytes(34465, expected[i].rest))
            << "at report " << expected[i].percent;
    }
    EXPECT_EQ(TempFolder::contentOf(file), bytes(100000, 0xFF));
}

TEST_F(FileShredder, ReportsRiseOnceEachAndEndWithTheLastPassByte) {
    struct Case {
        std::size_t size;
        std::uint32_t passes;
        std::vector<int> percents;
        unsigned char finalByte;
    };
    std::vector<int> oneToHundred;
    for (int percent = 1; percent <= 100; ++percent)
        oneToHundred.push_back(percent);
    const Case cases[] = {
        {10, 1, {100}, 0xF6},
        {10, 0, {100}, 0xF6},  // 0 passes make one
        {65535, 2, {50, 100}, 0x00},
        {65536, 1, {99, 100}, 0xF6},
        // 100 chunks of exactly 1 percent each: 0 is never reported.
        {6553500, 1, oneToHundred, 0xF6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.passes) + " passes");
        const std::string file = makeFile("data.bin", c.size);
        Recorder recorder;
        EXPECT_EQ(shredFile(file.c_str(), c.passes, &Recorder::report, &recorder), 0);
        EXPECT_EQ(recorder.percents, c.percents);
        EXPECT_EQ(TempFolder::contentOf(file), bytes(c.size, c.finalByte));
    }
}

TEST_F(FileShredder, RunsWithoutACallback) {
    // Without a callback nothing sees the chunks, which may be larger: files
    // smaller than one, and larger than several, ending mid-chunk.
    for (std::size_t size : {std::size_t{100000}, std::size_t{2621447}}) {
        SCOPED_TRACE(size);
        const std::string file = makeFile("data.bin", size);
        EXPECT_EQ(shredFile(file.c_str(), 3, nullptr, nullptr), 0);
        EXPECT_EQ(TempFolder::contentOf(file), bytes(size, 0xFF));
    }
}

// Whether byte is the low byte of some tick count from `from` to `to`.
bool isTickByteBetween(unsigned char byte, std::uint32_t from, std::uint32_t to) {
    if (to - from >= 255)
        return true;
    for (std::uint32_t tick = from; tick != to + 1; ++tick) {
        if ((tick & 0xFF) == byte)
            return true;
    }
    return false;
}

// Passes 4, 7 and 8 write the tick count's low byte, read as the pass starts:
// after the previous pass's report returned and before its own report.
TEST_F(FileShredder, EightPassesFollowThePatternWithClockBytes) {
    const std::string file = makeFile("data.bin", 100);
    Recorder recorder;
    recorder.file = file;
    const std::uint32_t start = platform::millisecondsSinceSystemStart();
    ASSERT_EQ(shredFile(file.c_str(), 8, &Recorder::report, &recorder), 0);

    ASSERT_EQ(recorder.percents, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
    const int fixedBytes[] = {0xF6, 0x00, 0xFF, -1, 0xFF, 0x00, -1, -1};  // -1: a clock byte
    for (std::size_t pass = 0; pass < 8; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const std::string& content = recorder.contents[pass];
        ASSERT_EQ(content.size(), 100u);
        const auto byte = static_cast<unsigned char>(content[0]);
        EXPECT_EQ(content, bytes(100, byte));
        if (fixedBytes[pass] >= 0) {
            EXPECT_EQ(byte, fixedBytes[pass]);
        } else {
            const std::uint32_t passStart = pass == 0 ? start : recorder.ticksAtExit[pass - 1];
            EXPECT_TRUE(isTickByteBetween(byte, passStart, recorder.ticksAtEntry[pass])) << int{byte};
        }
    }
    EXPECT_EQ(TempFolder::contentOf(file), recorder.contents[7]);
}

// A stop ends the job right after the chunk that produced the report: no later
// chunk or pass is written. A stop at 100 still reports the stop.
TEST_F(FileShredder, StopsWhenTheCallbackAnswersZero) {
    struct Case {
        int stopAtReport;
        std::vector<int> percents;
        std::string content;
    };
    const Case cases[] = {
        {0, {21}, bytes(65535, 0xF6) + bytes(34465, kOriginal)},
        {1, {21, 33}, bytes(100000, 0xF6)},
        {5, {21, 33, 55, 66, 88, 100}, bytes(100000, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stop at report " + std::to_string(c.stopAtReport));
        const std::string file = makeFile("data.bin", 100000);
        Recorder recorder;
        recorder.file = file;
        recorder.stopAtReport = c.stopAtReport;
        EXPECT_EQ(shredFile(file.c_str(), 3, &Recorder::report, &recorder), kShredStopped);
        EXPECT_EQ(recorder.percents, c.percents);
        EXPECT_EQ(TempFolder::contentOf(file), c.content);
    }
}

TEST_F(FileShredder, LeavesAnEmptyFileAloneWithoutReports) {
    const std::string file = makeFile("empty.bin", 0);
    Recorder recorder;
    recorder.file = file;
    EXPECT_EQ(shredFile(file.c_str(), 3, &Recorder::report, &recorder), 0);
    EXPECT_TRUE(recorder.percents.empty());
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(FileShredder, MissingFileGivesNegatedEnoentAndCreatesNothing) {
    const std::string paths[] = {folder_ / "missing.bin", folder_ / "missing-folder/missing.bin"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Recorder recorder;
        EXPECT_EQ(shredFile(path.c_str(), 1, &Recorder::report, &recorder), -2);
        EXPECT_TRUE(recorder.percents.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(FileShredder, ReadOnlyFileGivesNegatedEaccesAndStaysUnchanged) {
    const std::string file = makeFile("locked.bin", 1000);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    if (std::ofstream(file, std::ios::app).is_open())
        GTEST_SKIP() << "this user may write read-only files";
    EXPECT_EQ(shredFile(file.c_str(), 1, nullptr, nullptr), -13);
    EXPECT_EQ(TempFolder::contentOf(file), std::string(1000, kOriginal));
}

// Where '*' may stand in a file name, the directory search for such a name may
// describe another, larger entry first; the file must still keep its size.
TEST_F(FileShredder, NeverWritesPastTheOpenedFilesEnd) {
    const std::string file = folder_ / "f*";
    if (!std::ofstream(file, std::ios::binary).is_open())
        GTEST_SKIP() << "'*' cannot stand in a file name here";
    makeFile("f*", 10);
    for (char letter = 'a'; letter <= 'z'; ++letter)
        folder_.writeFile(std::string("f") + letter, std::string(1000, 'd'));

    EXPECT_EQ(shredFile(file.c_str(), 1, nullptr, nullptr), 0);
    ASSERT_EQ(std::filesystem::file_size(file), 10u);
    EXPECT_EQ(TempFolder::contentOf(file), bytes(10, 0xF6));
    for (char letter = 'a'; letter <= 'z'; ++letter)
        EXPECT_EQ(TempFolder::contentOf(folder_ / (std::string("f") + letter)), std::string(1000, 'd'));
}

// Makes the file name in folder, holding content, among neighbours named
// prefix and one of suffixes, each holding neighbourContent, that a directory
// search for the file's name, read as a pattern, also matches. The first
// neighbour is made before the file, the others after it, one by one until the
// search describes a neighbour first: whatever order the file system lists the
// folder in (that of making, its reverse, or one of its own), the search then
// describes another entry than the file. Returns the neighbours made.
std::vector<std::string> makeFileAmongNeighbours(const TempFolder& folder, const std::string& name,
                                                 const std::string& content, const std::string& prefix,
                                                 const std::vector<std::string>& suffixes,
                                                 const std::string& neighbourContent) {
    const std::string file = folder / name;
    std::vector<std::string> neighbours;
    for (const std::string& suffix : suffixes) {
        if (!neighbours.empty()) {
            if (!std::filesystem::exists(file))
                folder.writeFile(name, content);
            OSTKIT::FileEntry entry{};
            if (OSTKIT::findFile(file.c_str(), &entry) != 0 && folder / entry.name != file)
                break;
        }
        const std::string neighbour = folder / (prefix + suffix);
        if (std::ofstream(neighbour, std::ios::binary) << neighbourContent)
            neighbours.push_back(neighbour);
    }
    return neighbours;
}

// '*' and '?' are plain characters of a POSIX file name. The bytes to
// overwrite are those of the opened file, not of the smaller entry that a
// directory search for the name, read as a pattern, describes first: the test
// makes sure that the search describes another entry, so that a job taking its
// size from there leaves bytes as they were (or, with an empty neighbour,
// writes nothing and reports nothing) in every run.
TEST_F(FileShredder, OverwritesTheWholeOpenedFileWhateverItsNameMatchesAsAPattern) {
    // Suffixes of neighbours' names: for '*' any text, for '?' one byte.
    std::vector<std::string> numbered;
    for (int number = 0; number < 1000; ++number)
        numbered.push_back(std::to_string(number));
    std::vector<std::string> oneByte;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '/')
            oneByte.push_back(std::string(1, static_cast<char>(byte)));
    }
    struct Case {
        const char* name;
        const char* neighbourPrefix;
        const std::vector<std::string>& neighbourSuffixes;
        std::size_t neighbourSize;  // smaller than the file: a size from a neighbour shows
        std::size_t size;
    };
    const Case cases[] = {
        {"notes*", "notes.", numbered, 0, 1048576},
        {"secret?", "secret", oneByte, 4, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder_ / c.name;
        if (!std::ofstream(file, std::ios::binary).is_open())
            GTEST_SKIP() << "'" << c.name << "' cannot stand in a file name here";
        std::filesystem::remove(file);
        const std::vector<std::string> neighbours =
            makeFileAmongNeighbours(folder_, c.name, std::string(c.size, kOriginal), c.neighbourPrefix,
                                    c.neighbourSuffixes, std::string(c.neighbourSize, 'n'));
        OSTKIT::FileEntry firstMatch{};
        ASSERT_EQ(OSTKIT::findFile(file.c_str(), &firstMatch), 1);
        ASSERT_NE(folder_ / firstMatch.name, file) << "the search lists the file before every neighbour";
        ASSERT_EQ(firstMatch.size, static_cast<std::int64_t>(c.neighbourSize));

        Recorder recorder;
        EXPECT_EQ(shredFile(file.c_str(), 1, &Recorder::report, &recorder), 0);
        const std::string content = TempFolder::contentOf(file);
        EXPECT_EQ(content.size(), c.size);
        EXPECT_EQ(content.find_first_not_of(static_cast<char>(0xF6)), std::string::npos)
            << "bytes left as they were";
        EXPECT_TRUE(!recorder.percents.empty() && recorder.percents.back() == 100)
            << ::testing::PrintToString(recorder.percents);
        for (const std::string& neighbour : neighbours)
            EXPECT_EQ(TempFolder::contentOf(neighbour), std::string(c.neighbourSize, 'n'));
    }
}

// Makes link a symbolic link to target; false where this system makes none.
// The run-time library for Windows lacks create_symlink, so there mklink asks
// the system (which allows it to administrators and in developer mode; Wine
// reports success without making one).
bool makeSymbolicLink(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
#ifdef _WIN32
    if (error) {
        const std::string command = "mklink \"" + link + "\" \"" + target + "\" >NUL 2>&1";
        std::system(command.c_str());
    }
    return std::filesystem::exists(link);
#else
    return !error;
#endif
}

// A link planted under the name must not lead the writes to its target (which
// may be another user's file): the job is refused with nothing written.
TEST_F(FileShredder, RefusesALinkAsTheLastComponentAndLeavesItsTargetAlone) {
    const std::string target = makeFile("private.bin", 1000);
    const std::string link = folder_ / "planted";
    if (!makeSymbolicLink(target, link))
        GTEST_SKIP() << "this system makes no symbolic links here";
    Recorder recorder;
    EXPECT_EQ(shredFile(link.c_str(), 3, &Recorder::report, &recorder), -ELOOP);
    EXPECT_TRUE(recorder.percents.empty());
    EXPECT_EQ(TempFolder::contentOf(target), std::string(1000, kOriginal));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

}  // namespace
}  // namespace corvane
