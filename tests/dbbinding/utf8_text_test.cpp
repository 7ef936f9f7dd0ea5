/*
 * Checks conversion between UTF-16 strings and UTF-8 bytes in three output forms.
 * StandardWithoutZeroBytes writes the zero character as C0 80. JavaModified does the same and also
 * encodes each half of a surrogate pair separately as three bytes. The decoder accepts all three
 * forms and turns each byte it cannot use into U+FFFD, and a round-trip test requires every form
 * to decode back to its input, lone surrogates included.
 */
#include "dbbinding/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// One input with its expected bytes in each form; the forms differ only for the zero character and
// for characters above U+FFFF.
struct EncodeCase {
    const char* name;
    std::u16string text;
    std::string standard;
    std::string withoutZeroBytes;
    std::string javaModified;
};

// Worked example: U+1F600 is the pair D83D DE00, which Standard joins into F0 9F 98 80 while
// JavaModified writes ED A0 BD then ED B8 80; unpaired halves, or a low half before a high one,
// get three bytes each in every form, and the zero case needs an explicit length because the
// literal would stop at the zero.
TEST(Utf16ToUtf8, EachFormOfEachKindOfCharacter) {
    const EncodeCase cases[] = {
        {"empty", u"", "", "", ""},
        {"ascii", u"SELECT 1", "SELECT 1", "SELECT 1", "SELECT 1"},
        {"two and three bytes", u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC",
         "\xC3\xA9\xE2\x82\xAC"},
        {"outside the basic plane", u"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b",
         "a\xF0\x9F\x98\x80"
         "b",
         "a\xED\xA0\xBD\xED\xB8\x80"
         "b"},
        {"highest character", u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF",
         "\xED\xAF\xBF\xED\xBF\xBF"},
        {"zero character", std::u16string(u"a\0b", 3), std::string("a\0b", 3),
         "a\xC0\x80"
         "b",
         "a\xC0\x80"
         "b"},
        {"lone high surrogate", u"x\xD83D", "x\xED\xA0\xBD", "x\xED\xA0\xBD", "x\xED\xA0\xBD"},
        {"lone low surrogate first", u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD", "\xED\xB8\x80\xED\xA0\xBD",
         "\xED\xB8\x80\xED\xA0\xBD"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToUtf8(c.text, Utf8Form::Standard), c.standard);
        EXPECT_EQ(utf16ToUtf8(c.text, Utf8Form::StandardWithoutZeroBytes), c.withoutZeroBytes);
        EXPECT_EQ(utf16ToUtf8(c.text, Utf8Form::JavaModified), c.javaModified);
    }
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Besides standard UTF-8, the six-byte surrogate form and the two-byte zero are read as
// characters; F4 90 80 80 would lie above U+10FFFF, and it, overlong forms, stray continuations
// and cut sequences give one U+FFFD per byte, not per sequence.
TEST(Utf8ToUtf16, StandardAndEarlierFormsAndDamagedBytes) {
    const DecodeCase cases[] = {
        {"empty", "", u""},
        {"standard", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00e9\u20ac\U0001F600"},
        {"six-byte surrogate form", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
        {"two-byte zero",
         "a\xC0\x80"
         "b",
         std::u16string(u"a\0b", 3)},
        {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"highest character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"beyond the highest character", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong four bytes", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut two-byte sequence", "a\xC3", u"a\uFFFD"},
        {"cut four-byte sequence", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToUtf16(c.bytes), c.text);
    }
}

TEST(Utf8Text, EveryFormReadsBackUnchanged) {
    // The zero sample needs its explicit length of 11, and the lone surrogates have no partner in
    // any form.
    const std::u16string samples[] = {
        u"plain",
        u"\u00e9\u20ac\U0001F600\U0010FFFF",
        std::u16string(u"zero\0inside", 11),
        u"lone \xD800 and \xDFFF surrogates",
    };
    for (const std::u16string& sample : samples) {
        for (Utf8Form form :
             {Utf8Form::Standard, Utf8Form::StandardWithoutZeroBytes, Utf8Form::JavaModified}) {
            // Encoding in a form and decoding back must return the sample unchanged, so the
            // decoder has to read every form the encoder writes.
            EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(sample, form)), sample);
        }
    }
}

}  // namespace
}  // namespace corvane
