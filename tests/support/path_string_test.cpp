/*
 * Checks the path helpers against Windows-style rules. Normalising turns '/' into '\', shrinks a
 * leading run of separators to two, collapses every other run to one and drops one trailing
 * separator. Splitting and the absolute-path check build on those rules. Joining only
 * concatenates. Wildcard matching and detection work on names with '*' and '?'. Each table-driven
 * case streams its input into the failure message, so a failing row names itself.
 */
#include "support/path_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace OSTKIT {
namespace {

// normalisePath writes into its argument when given no output buffer, so the string is copied into
// a writable, terminated vector first.
std::string normalised(const std::string& path) {
    std::vector<char> work(path.begin(), path.end());
    work.push_back('\0');
    return normalisePath(work.data());
}

TEST(NormalisePath, CollapsesRunsAndDropsOneTrailingSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // A leading run of any length keeps two separators, so six backslashes before "server" come
    // out as two. A lone "\\" keeps its leading pair, then loses one separator as trailing, which
    // leaves one. "C:\" ends up as "C:", with the root separator gone.
    const Case cases[] = {
        {"a//b/", "a\\b"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\\\server", "\\\\server"},
        {"\\\\\\\\\\\\server", "\\\\server"},
        {"//server/share/", "\\\\server\\share"},
        {"C:\\", "C:"},
        {"C:/dir//sub///", "C:\\dir\\sub"},
        {"a/b\\c", "a\\b\\c"},
        {"a\\\\\\\\b", "a\\b"},
        {"dir\\", "dir"},
        {"\\", ""},
        {"/", ""},
        {"\\\\", "\\"},
        {"", ""},
        {"name", "name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalised(c.path), c.expected) << c.path;
}

TEST(NormalisePath, WritesToTheOutputBufferOrInPlace) {
    char input[] = "a//b/";
    char output[sizeof input];
    // The result is the output pointer, and the input stays as it was.
    EXPECT_EQ(normalisePath(input, output), output);
    EXPECT_STREQ(output, "a\\b");
    EXPECT_STREQ(input, "a//b/");

    // The same buffer may serve as input and output.
    EXPECT_EQ(normalisePath(input, input), input);
    EXPECT_STREQ(input, "a\\b");

    char inPlace[] = "x/y/";
    EXPECT_EQ(normalisePath(inPlace), inPlace);
    EXPECT_STREQ(inPlace, "x\\y");
}

// The separator is searched for after normalising. That is why "dir\" has none and returns 0,
// while "C:" and "C:\" count as a drive with name ".". A path whose only separator leads gets an
// empty directory.
TEST(SplitPath, SplitsAtTheLastSeparatorOfTheNormalisedPath) {
    struct Case {
        const char* path;
        int result;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\dir\\file.txt", 1, "C:\\dir", "file.txt"},
        {"C:\\file", 1, "C:", "file"},
        {"C:", 1, "C:", "."},
        {"C:\\", 1, "C:", "."},
        {"a/b//c/", 1, "a\\b", "c"},
        {"\\\\server\\share", 1, "\\\\server", "share"},
        {"\\file", 1, "", "file"},
        {"file.txt", 0, "", ""},
        {"dir\\", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        // Filled with "stale" so the test shows that both outputs are overwritten, with empty
        // strings on a 0 result.
        char directory[kMaxSplitPathLength + 1] = "stale";
        char name[kMaxSplitPathLength + 1] = "stale";
        EXPECT_EQ(splitPath(c.path, directory, name), c.result) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

TEST(SplitPath, TakesEitherOutputAlone) {
    char directory[kMaxSplitPathLength + 1];
    char name[kMaxSplitPathLength + 1];
    // Either output may be null, and only the other one is written.
    EXPECT_EQ(splitPath("a\\b", directory, nullptr), 1);
    EXPECT_STREQ(directory, "a");
    EXPECT_EQ(splitPath("a\\b", nullptr, name), 1);
    EXPECT_STREQ(name, "b");
}

TEST(SplitPath, RefusesAPathLongerThanItsWorkBuffer) {
    char directory[kMaxSplitPathLength + 1] = "stale";
    char name[kMaxSplitPathLength + 1] = "stale";

    // The longest path accepted is exactly kMaxSplitPathLength characters: kMaxSplitPathLength - 2
    // 'd's plus a separator and one letter.
    const std::string longest = std::string(kMaxSplitPathLength - 2, 'd') + "\\n";
    EXPECT_EQ(splitPath(longest.c_str(), directory, name), 1);
    EXPECT_EQ(std::strlen(directory), kMaxSplitPathLength - 2);
    EXPECT_STREQ(name, "n");

    // One character more gives 0 and empty outputs, instead of a truncated split.
    const std::string tooLong = std::string(kMaxSplitPathLength - 1, 'd') + "\\n";
    EXPECT_EQ(splitPath(tooLong.c_str(), directory, name), 0);
    EXPECT_STREQ(directory, "");
    EXPECT_STREQ(name, "");

    // A path thousands of characters long gets the same refusal.
    const std::string farTooLong = "C:\\" + std::string(5000, 'd') + "\\name";
    EXPECT_EQ(splitPath(farTooLong.c_str(), directory, name), 0);
    EXPECT_STREQ(directory, "");
}

// The size must be at least len(a) + 1 + len(b) + 1. "dir" plus "file" needs 3 + 1 + 4 + 1 = 9, so
// 8 is refused. A refusal writes nothing. Nothing is normalised either, so "dir\" gives a doubled
// separator.
TEST(JoinPath, NeedsRoomForBothPartsASeparatorAndTheTerminator) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t size;
        int result;
        const char* expected;  // the buffer afterwards
    };
    const Case cases[] = {
        {"dir", "file", 9, 1, "dir\\file"},      {"dir", "file", 64, 1, "dir\\file"},
        {"dir", "file", 8, 0, "untouched"},      {"dir", "file", 0, 0, "untouched"},
        {"dir\\", "file", 10, 1, "dir\\\\file"}, {"", "", 2, 1, "\\"},
    };
    for (const Case& c : cases) {
        // The prefill shows that a refused join leaves the buffer as it was.
        char buffer[64] = "untouched";
        EXPECT_EQ(joinPath(c.a, c.b, buffer, c.size), c.result) << c.a << " + " << c.b << " in " << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.a << " + " << c.b << " in " << c.size;
    }
}

// A colon counts only as the second character, so "C:dir" is absolute but "dir:x" is not. A
// leading separator counts only when something follows it, so "/" alone is relative while "//" is
// absolute.
TEST(IsAbsolutePath, DrivesAndLeadingSeparatorsAreAbsolute) {
    struct Case {
        const char* path;
        int expected;
    };
    const Case cases[] = {
        {"C:dir", 1}, {"C:", 1},     {"C:\\dir", 1}, {"/x", 1}, {"\\x", 1}, {"\\\\server\\share", 1},
        {"//", 1},    {"dir\\x", 0}, {"", 0},        {"\\", 0}, {"/", 0},   {"x", 0},
        {"x/:", 0},   {"dir:x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAbsolutePath(c.path), c.expected) << c.path;
}

// There is no length limit here, unlike the fixed work buffer of splitPath.
TEST(IsAbsolutePath, AnswersForPathsOfAnyLength) {
    const std::string longDrivePath = "C:\\" + std::string(10000, 'x');
    const std::string longRelativePath = std::string(10000, 'x') + "\\y";
    EXPECT_EQ(isAbsolutePath(longDrivePath.c_str()), 1);
    EXPECT_EQ(isAbsolutePath(longRelativePath.c_str()), 0);
}

// Matching ignores case. '?' takes one character and '*' any run, including none.
TEST(MatchWildcards, MatchesOnePatternAsDescribed) {
    struct Case {
        const char* name;
        const char* pattern;
        bool expected;
    };
    const Case cases[] = {
        {"FILE.TXT", "*.txt", true},
        {"file.txt", "*.TXT", true},
        {"abc", "a?c", true},
        {"xabc", "*a?c", true},
        {"readme", "*", true},
        {"", "*", true},
        {"", "*?", true},
        {"readme", "readme", true},
        {"readme", "*me", true},
        {"a.b.c", "*.c", true},
        {"abcd", "abc", false},
        {"ab", "abc", false},
        {"a", "a?", false},
        {"abc", "a?", false},
        // After a '*' the match does not go back to earlier places of the name,
        // not even when the pattern ends before the name does.
        {"aaab", "*aab", false},
        {"abab", "*ab", false},
        {"a.txt.txt", "*.txt", false},
        {"report.v2.txt", "*.txt", true},
        {"readme", "*.*", false},
        {"", "", true},
        {"a", "", false},
    };
    for (const Case& c : cases) {
        // The function takes an array of patterns and a count, so one pattern is wrapped in an
        // array of one.
        const char* patterns[] = {c.pattern};
        EXPECT_EQ(matchWildcards(c.name, patterns, 1), c.expected) << c.name << " against " << c.pattern;
    }
}

// Only the first count patterns are tried. With a count of 1, "notes.txt" meets only "*.doc", and
// a count of 0 matches nothing.
TEST(MatchWildcards, AnyOfSeveralPatternsMatches) {
    const char* patterns[] = {"*.doc", "*.txt", "abc"};
    EXPECT_TRUE(matchWildcards("notes.txt", patterns, 3));
    EXPECT_TRUE(matchWildcards("ABC", patterns, 3));
    EXPECT_FALSE(matchWildcards("notes.txt", patterns, 1));
    EXPECT_FALSE(matchWildcards("notes.pdf", patterns, 3));
    EXPECT_FALSE(matchWildcards("anything", patterns, 0));
}

TEST(HasWildcard, FindsQuestionMarksAndStars) {
    // 1 if a '*' or '?' appears anywhere in the string, 0 otherwise, including for the empty
    // string.
    EXPECT_EQ(hasWildcard("*.txt"), 1);
    EXPECT_EQ(hasWildcard("file?.txt"), 1);
    EXPECT_EQ(hasWildcard("C:\\dir\\name*"), 1);
    EXPECT_EQ(hasWildcard("C:\\dir\\file.txt"), 0);
    EXPECT_EQ(hasWildcard(""), 0);
}

}  // namespace
}  // namespace OSTKIT
