/*
 * Runs startDirectorySearch, mostly through namesFound, against a temporary folder of five files
 * and one subfolder chosen to show how patterns match. Among them are an upper-case extension, a
 * dot-file, a name with brackets, a name with no dot, and a 5-byte file whose size and attributes
 * are read back.
 */
#include "platform/directory_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "tests/platform/found_names.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

class DirectorySearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.writeFile("alpha.txt", "12345");
        folder_.writeFile("beta.TXT", "");
        folder_.writeFile("gamma", "");
        folder_.writeFile(".hidden", "");
        folder_.writeFile("a[1].txt", "");
        std::filesystem::create_directory(folder_ / "sub");
    }
    std::string in(const std::string& pattern) const { return folder_ / pattern; }

    TempFolder folder_;
};

TEST_F(DirectorySearchTest, EveryEntryPatternYieldsAllEntriesWithDotEntries) {
    const std::set<std::string> expected{".",     "..",      "alpha.txt", "beta.TXT",
                                         "gamma", ".hidden", "a[1].txt",  "sub"};
    // The every-entry pattern also yields the . and .. entries, which SetUp does not create.
    EXPECT_EQ(namesFound(in(hostPathConventions().everyEntry)), expected);
}

TEST_F(DirectorySearchTest, WildcardsMatchAsTheHostComparesNames) {
    struct Case {
        const char* pattern;
        std::set<std::string> expected;
    };
    // "*.txt" leaving out beta.TXT shows names compared case by case, "gam?" finding nothing shows
    // ? stands for exactly one character, and "a[1]*" shows brackets match as themselves.
    const Case cases[] = {
        {"*.txt", {"alpha.txt", "a[1].txt"}},
        {"?amma", {"gamma"}},
        {"gamm?", {"gamma"}},
        {"gam?", {}},
        {"a[1]*", {"a[1].txt"}},
        {"*a*.*", {"alpha.txt", "beta.TXT", "a[1].txt"}},
        {"*.none", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesFound(in(c.pattern)), c.expected) << c.pattern;
}

TEST_F(DirectorySearchTest, ANameWithoutWildcardsFindsThatEntry) {
    FoundFile found{};
    ASSERT_NE(startDirectorySearch(in("alpha.txt").c_str(), &found), nullptr);
    EXPECT_STREQ(found.name, "alpha.txt");
    // The size comes in two 32-bit halves, and 5 fits in the low one; a plain file has attributes
    // 0, a folder kDirectoryAttribute.
    EXPECT_EQ(found.sizeLow, 5u);
    EXPECT_EQ(found.sizeHigh, 0u);
    EXPECT_EQ(found.attributes, 0u);

    ASSERT_NE(startDirectorySearch(in("sub").c_str(), &found), nullptr);
    EXPECT_STREQ(found.name, "sub");
    EXPECT_EQ(found.attributes, kDirectoryAttribute);

    EXPECT_EQ(startDirectorySearch(in("missing").c_str(), &found), nullptr);
    // A trailing slash after a folder's name finds nothing, nor does any pattern in a missing
    // folder.
    EXPECT_EQ(startDirectorySearch(in("sub/").c_str(), &found), nullptr);
    EXPECT_EQ(startDirectorySearch(in("missing/*").c_str(), &found), nullptr);
}

TEST_F(DirectorySearchTest, APatternWithoutADirectorySearchesTheWorkingDirectory) {
    // Changes the process's working directory, so the bare patterns below are searched in the
    // temporary folder.
    std::filesystem::current_path(folder_.path());
    EXPECT_EQ(namesFound("g*"), std::set<std::string>{"gamma"});
    EXPECT_EQ(namesFound("gamma"), std::set<std::string>{"gamma"});
}

TEST_F(DirectorySearchTest, ALinkThatLeadsNowhereIsStillListed) {
    std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "dangling");
    EXPECT_EQ(namesFound(in("dang*")), std::set<std::string>{"dangling"});
}

}  // namespace
}  // namespace platform
