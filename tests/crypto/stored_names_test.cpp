/*
 * Checks the generated stored names. Each StoredName holds its text scrambled, marked by a zero
 * first byte, and plainName unscrambles the array in place on first use and returns it unchanged
 * afterwards. A second test reads the generated source and requires that no text longer than one
 * character appears in it plainly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "crypto/string_scrambler.h"
#include "stored_names_probe.h"

namespace corvane {
namespace {

// Pairs a generated name with the text it must unscramble to.
struct Case {
    StoredName* name;
    std::string text;
};

const Case kCases[] = {
    {&stored::TEST_CLASS_NAME, "com/qovra/test/StoredNameProbe"},
    {&stored::TEST_SIGNATURE, "([BJ[B)[B"},
    {&stored::TEST_LONG_NAME, "a/name/longer/than/the/sixty/four/bytes/of/the/scrambler/key/StoredNameProbe"},
    {&stored::TEST_WITH_SPACES, "two words inside"},
    {&stored::TEST_ONE_CHAR, "Z"},
};

TEST(StoredNames, GeneratedNamesAreScrambledAndUnscrambleToTheirTexts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // size counts one byte beyond the text, so "Z" gives a size of 2.
        ASSERT_EQ(c.text.size() + 1, c.name->size);
        EXPECT_EQ(0, c.name->bytes[0]) << "not stored scrambled";
        const char* plain = plainName(*c.name);
        EXPECT_EQ(reinterpret_cast<const char*>(c.name->bytes), plain);
        EXPECT_EQ(c.text, plain);
        // Later uses find the array plain and get it back unchanged.
        EXPECT_EQ(c.text, plainName(*c.name));
    }
}

TEST(StoredNames, GeneratedSourceHoldsNoPlainText) {
    std::ifstream in(std::string(CORVANE_GENERATED_DIR) + "/stored_names_probe.cpp");
    ASSERT_TRUE(in);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(std::string::npos, source.find("TEST_CLASS_NAME"));
    for (const Case& c : kCases) {
        // A one-character text such as "Z" could match anywhere in any source, so only longer
        // texts are searched.
        if (c.text.size() > 1) {
            EXPECT_EQ(std::string::npos, source.find(c.text)) << c.text;
        }
    }
}

}  // namespace
}  // namespace corvane
