// The shredder when the file changes under it or cannot be had: truncated,
// extended or removed by another writer during a pass, read-only, a folder, a
// path with wildcard characters. Never a crash, never a byte past the size found
// at the start, and the result the shredder promises.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "crypto/file_shredder.h"
#include "tests/support/temp_folder.h"

namespace corvane {
namespace {

constexpr char kOriginal = 0x5A;
// Three chunks of the shredder's 65,535-byte writes.
constexpr std::size_t kFileSize = 150000;

// When this process is started as the read-only probe (see below), it shreds the
// named file once and writes the result into the named result file, before any
// test runs.
constexpr const char* kProbeFileVariable = "CORVANE_SHRED_PROBE_FILE";
constexpr const char* kProbeResultVariable = "CORVANE_SHRED_PROBE_RESULT";
const bool g_probeDone = [] {
    const char* file = std::getenv(kProbeFileVariable);
    const char* result = std::getenv(kProbeResultVariable);
    if (file == nullptr || result == nullptr)
        return false;
    std::ofstream(result) << shredFile(file, 1, nullptr, nullptr);
    std::exit(0);
}();

// Runs an action of another writer at one progress report of the job.
struct InterferingWriter {
    int atReport = 0;
    std::function<void()> action;
    int reports = 0;

    static int report(void* user, int) {
        auto* self = static_cast<InterferingWriter*>(user);
        if (self->reports++ == self->atReport)
            self->action();
        return 1;
    }
};

class ShredderUnderFaults : public ::testing::Test {
  protected:
    std::string makeFile(const std::string& name, std::size_t size = kFileSize) const {
        return folder_.writeFile(name, std::string(size, kOriginal));
    }

    TempFolder folder_;
};

TEST_F(ShredderUnderFaults, FileTruncatedDuringAPassIsNeverWrittenPastItsFirstSize) {
    const std::string file = makeFile("truncated.bin");
    InterferingWriter other{0, [&] { std::filesystem::resize_file(file, 1000); }};
    EXPECT_EQ(shredFile(file.c_str(), 3, &InterferingWriter::report, &other), 0);
    EXPECT_LE(std::filesystem::file_size(file), kFileSize);
    // The later passes overwrote everything that is there.
    EXPECT_EQ(TempFolder::contentOf(file),
              std::string(std::filesystem::file_size(file), static_cast<char>(0xFF)));
}

TEST_F(ShredderUnderFaults, BytesAppendedDuringAPassStayAsTheyAre) {
    const std::string file = makeFile("appended.bin");
    const std::string appended(70000, 'A');
    InterferingWriter other{0, [&] { std::ofstream(file, std::ios::binary | std::ios::app) << appended; }};
    EXPECT_EQ(shredFile(file.c_str(), 3, &InterferingWriter::report, &other), 0);
    const std::string content = TempFolder::contentOf(file);
    ASSERT_EQ(content.size(), kFileSize + appended.size());
    EXPECT_EQ(content.substr(0, kFileSize), std::string(kFileSize, static_cast<char>(0xFF)));
    EXPECT_EQ(content.substr(kFileSize), appended);
}

TEST_F(ShredderUnderFaults, FileRemovedDuringAPassIsFinishedUnseenAndNotMadeAgain) {
    const std::string file = makeFile("removed.bin");
    InterferingWriter other{1, [&] { std::filesystem::remove(file); }};
    EXPECT_EQ(shredFile(file.c_str(), 2, &InterferingWriter::report, &other), 0);
    EXPECT_EQ(other.reports, 6);  // 1 to 100 over two passes of three chunks, every report came
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// A read-only file gives -13. An administrator may write such files, so the
// shredder then runs in a probe process of its own without that privilege.
TEST_F(ShredderUnderFaults, ReadOnlyFileGivesNegatedEaccesAndStaysUnchanged) {
    const std::string file = makeFile("locked.bin", 1000);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    int result = 0;
    if (!std::ofstream(file, std::ios::app).is_open()) {
        result = shredFile(file.c_str(), 1, nullptr, nullptr);
    } else {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            GTEST_SKIP() << "this user may write read-only files and the test cannot start itself again";
        const std::string resultFile = folder_ / "probe-result";
        const std::string command = std::string("env ") + kProbeFileVariable + "='" + file + "' " +
                                    kProbeResultVariable + "='" + resultFile +
                                    "' setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- '" +
                                    self.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(resultFile))
            GTEST_SKIP() << "this user may write read-only files and setpriv cannot drop that privilege";
        std::ifstream(resultFile) >> result;
    }
    EXPECT_EQ(result, -13);
    EXPECT_EQ(TempFolder::contentOf(file), std::string(1000, kOriginal));
}

TEST_F(ShredderUnderFaults, AFolderIsRefusedAndLeftAlone) {
    const std::string inside = makeFile("inside.bin", 100);
    EXPECT_EQ(shredFile(folder_.path().string().c_str(), 1, nullptr, nullptr), -21);
    EXPECT_EQ(TempFolder::contentOf(inside), std::string(100, kOriginal));
}

// Wildcard characters are part of the name: a path whose name only matches
// other files as a pattern names no file, and those files stay as they are.
TEST_F(ShredderUnderFaults, WildcardsNameNoOtherFile) {
    for (char letter : {'a', 'b'})
        makeFile(std::string("w") + letter, 100);
    for (const char* pattern : {"w?", "w*", "*", "w[ab]"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(shredFile((folder_ / pattern).c_str(), 1, nullptr, nullptr), -2);
    }
    for (char letter : {'a', 'b'})
        EXPECT_EQ(TempFolder::contentOf(folder_ / (std::string("w") + letter)), std::string(100, kOriginal));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "w*"));
}

}  // namespace
}  // namespace corvane
