// The shredder when the file changes under it or cannot be had: truncated,
// extended or removed by another writer during a pass, read-only, a folder, a
// path with wildcard characters. Never a crash, never a byte past the size found
// at the start, and the result the shredder promises.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
    std::function<void(int percent)> onEveryReport;  // after the action, when given
    int reports = 0;

    static int report(void* user, int percent) {
        auto* self = static_cast<InterferingWriter*>(user);
        if (self->reports++ == self->atReport)
            self->action();
        if (self->onEveryReport)
            self->onEveryReport(percent);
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

// A file cut short while it is overwritten is never grown back: each pass
// overwrites what the file still holds, and the job reports and ends as it
// would have on the whole file.
TEST_F(ShredderUnderFaults, FileCutShortDuringAPassKeepsItsNewSize) {
    // 150,000 bytes over 3 passes, in chunks of 65,535, 65,535 and 18,930 bytes.
    const std::vector<int> percentsOfTheWholeJob = {14, 29, 33, 47, 62, 66, 81, 95, 100};
    // Cut at the first report, after the first chunk: within the second chunk,
    // within the first, and to nothing.
    for (std::size_t cutSize : {std::size_t{100000}, std::size_t{1000}, std::size_t{0}}) {
        SCOPED_TRACE("cut to " + std::to_string(cutSize));
        const std::string file = makeFile("truncated.bin");
        std::vector<int> percents;
        std::vector<std::uintmax_t> sizesAfterTheCut;
        InterferingWriter other{0, [&] { std::filesystem::resize_file(file, cutSize); }};
        other.onEveryReport = [&](int percent) {
            percents.push_back(percent);
            sizesAfterTheCut.push_back(std::filesystem::file_size(file));
        };
        EXPECT_EQ(shredFile(file.c_str(), 3, &InterferingWriter::report, &other), 0);
        EXPECT_EQ(percents, percentsOfTheWholeJob);
        EXPECT_EQ(sizesAfterTheCut, std::vector<std::uintmax_t>(percentsOfTheWholeJob.size(), cutSize));
        // The later passes overwrote everything that is left.
        const std::string content = TempFolder::contentOf(file);
        EXPECT_EQ(content.size(), cutSize);
        EXPECT_EQ(content.find_first_not_of(static_cast<char>(0xFF)), std::string::npos);
    }
}

// One job of six passes without a progress callback over a file of
// kLargeSize bytes, which another thread cuts to nothing as soon as it sees the
// job's first write at the file's start.
struct CutWithoutCallback {
    static constexpr std::size_t kLargeSize = 8 * 1024 * 1024;  // eight of the unobserved chunks
    int result = 0;
    bool cutDuringJob = false;
    std::string content;  // afterwards

    explicit CutWithoutCallback(const std::string& file) {
        std::atomic<bool> jobEnded{false};
        std::atomic<bool> cut{false};
        std::thread otherWriter([&] {
            std::ifstream in(file, std::ios::binary);
            while (!jobEnded) {
                in.seekg(0);
                const int first = in.peek();
                if (first != std::char_traits<char>::eof() &&
                    first != static_cast<unsigned char>(kOriginal)) {
                    std::filesystem::resize_file(file, 0);
                    cut = !jobEnded;  // a cut that the job may have outlasted shows nothing
                    return;
                }
                in.clear();
            }
        });
        result = shredFile(file.c_str(), 6, nullptr, nullptr);
        jobEnded = true;
        otherWriter.join();
        cutDuringJob = cut;
        content = TempFolder::contentOf(file);
    }
};

// The same without a progress callback, where nothing can pause the job between
// two chunks. A cut can still fall between the shredder's look at the size and
// its write, which then grows the file again up to that write's end: back to
// its old size when that write is a pass's last. So the job is tried up to five
// times, and the file must keep less than its old size at least once.
TEST_F(ShredderUnderFaults, FileCutShortDuringAPassWithoutCallbackIsNotGrownBack) {
    std::vector<std::size_t> sizesAfterwards;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string file = makeFile("truncated.bin", CutWithoutCallback::kLargeSize);
        const CutWithoutCallback job(file);
        EXPECT_EQ(job.result, 0);
        // The later passes overwrote whatever is left; the last one writes 0x00.
        EXPECT_EQ(job.content.find_first_not_of('\0'), std::string::npos);
        if (!job.cutDuringJob)
            continue;  // the other thread came too late: this try shows nothing
        sizesAfterwards.push_back(job.content.size());
        if (job.content.size() < CutWithoutCallback::kLargeSize)
            return;
    }
    if (sizesAfterwards.empty())
        GTEST_SKIP() << "no try cut the file while the job ran";
    ADD_FAILURE() << "the file was grown back to its old size in every try where it was cut during the job: "
                  << ::testing::PrintToString(sizesAfterwards);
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
