/*
 * Checks that fileNameFromModifiedUtf8 turns each surrogate pair, which Java's modified UTF-8
 * writes as two three-byte sequences, into one four-byte UTF-8 sequence. Every other byte is
 * copied as it stands: ordinary characters, lone, trailing or reversed surrogates, and the
 * two-byte form of U+0000.
 */
#include "crypto/natives/java_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct FileNameCase {
    const char* name;
    std::string modified;
    std::string expected;
};

TEST(JavaFileName, SurrogatePairsBecomeFourByteSequencesAndAllElseStays) {
    const FileNameCase cases[] = {
        {"ASCII", "notes.txt", "notes.txt"},
        {"two- and three-byte characters", "\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},
        // U+1F600 is D83D DE00 in UTF-16.
        {"a pair", "a\xED\xA0\xBD\xED\xB8\x80z", "a\xF0\x9F\x98\x80z"},
        {"two pairs", "\xED\xA0\xBD\xED\xB8\x80\xED\xA0\xBD\xED\xB8\x81", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81"},
        {"the highest character", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"a high surrogate alone", "a\xED\xA0\xBDz", "a\xED\xA0\xBDz"},
        {"a high surrogate at the end", "a\xED\xA0\xBD", "a\xED\xA0\xBD"},
        {"a low surrogate alone", "\xED\xB8\x80", "\xED\xB8\x80"},
        {"low before high", "\xED\xB8\x80\xED\xA0\xBD", "\xED\xB8\x80\xED\xA0\xBD"},
        {"U+0000 stays C0 80, cutting nothing short", "a\xC0\x80z", "a\xC0\x80z"},
        {"empty", "", ""},
    };
    for (const FileNameCase& c : cases) {
        // The size is passed explicitly rather than found by a terminator, which is how the empty
        // case reaches the function with length 0.
        EXPECT_EQ(fileNameFromModifiedUtf8(c.modified.data(), c.modified.size()), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace corvane
