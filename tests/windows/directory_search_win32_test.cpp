// The directory search as Windows matches names: without regard to case, and
// "*" and "*.*" alike.
#include "platform/directory_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/system_error.h"
#include "tests/platform/found_names.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// Three files and one subfolder in a fresh folder; the extensions differ in case and gamma has
// none, so patterns can test case folding and dotless names.
class WindowsDirectorySearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.writeFile("alpha.txt", "12345");
        folder_.writeFile("beta.TXT", "");
        folder_.writeFile("gamma", "");
        std::filesystem::create_directory(folder_ / "sub");
    }
    std::string in(const std::string& pattern) const { return folder_ / pattern; }

    TempFolder folder_;
};

TEST_F(WindowsDirectorySearchTest, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        std::set<std::string> expected;
    };
    // "*" and "*.*" both also list ".", ".." and the subfolder, and "*.*" matches the dotless
    // gamma; "*.none" expects an empty set.
    const Case cases[] = {
        {"*", {".", "..", "alpha.txt", "beta.TXT", "gamma", "sub"}},
        {"*.*", {".", "..", "alpha.txt", "beta.TXT", "gamma", "sub"}},
        {"*.txt", {"alpha.txt", "beta.TXT"}},
        {"ALPHA.*", {"alpha.txt"}},
        {"?amma", {"gamma"}},
        {"*.none", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesFound(in(c.pattern)), c.expected) << c.pattern;
}

TEST_F(WindowsDirectorySearchTest, AnEntryFoundByNameCarriesItsOwnSpelling) {
    FoundFile found{};
    // A name without wildcards finds the one entry, but found.name is spelt as stored on disk, not
    // as asked.
    ASSERT_NE(startDirectorySearch(in("BETA.txt").c_str(), &found), nullptr);
    EXPECT_STREQ(found.name, "beta.TXT");
    ASSERT_NE(startDirectorySearch(in("ALPHA.TXT").c_str(), &found), nullptr);
    // Five bytes from the "12345" written in SetUp; attributes are 0 for a plain file and the
    // directory bit for the subfolder.
    EXPECT_EQ(found.sizeLow, 5u);
    EXPECT_EQ(found.attributes, 0u);
    ASSERT_NE(startDirectorySearch(in("SUB").c_str(), &found), nullptr);
    EXPECT_EQ(found.attributes, kDirectoryAttribute);
}

TEST_F(WindowsDirectorySearchTest, NothingFoundLeavesTheSystemsReason) {
    FoundFile found{};
    // A missing name in an existing folder and a missing folder give different system reasons,
    // read right after the failed search.
    EXPECT_EQ(startDirectorySearch(in("missing.txt").c_str(), &found), nullptr);
    EXPECT_EQ(lastError(), 2);  // ERROR_FILE_NOT_FOUND
    EXPECT_EQ(startDirectorySearch(in("missing\\*").c_str(), &found), nullptr);
    EXPECT_EQ(lastError(), 3);  // ERROR_PATH_NOT_FOUND
}

}  // namespace
}  // namespace platform
