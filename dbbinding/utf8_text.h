// Conversions between Java's UTF-16 text and the UTF-8 forms that cross the
// binding. SQLite is given standard UTF-8, so that every other reader of a
// database sees valid text; text read back is decoded from standard UTF-8 and
// also from the form that the VM's modified UTF-8 wrote (a character outside the
// Basic Multilingual Plane as two three-byte surrogates, U+0000 as C0 80), so
// that databases written that way read as before.
#pragma once

#include <cstddef>
#include <string>

namespace corvane {

enum class Utf8Form {
    // Standard UTF-8: a surrogate pair becomes one four-byte sequence, U+0000 a zero byte.
    Standard,
    // Standard UTF-8 except that U+0000 becomes C0 80, for texts that SQLite reads up
    // to their first zero byte (SQL text, names, paths): no character is silently dropped.
    StandardWithoutZeroBytes,
    // The VM's modified UTF-8: each surrogate on its own, U+0000 as C0 80.
    JavaModified,
};

// Encodes UTF-16 text. A surrogate without its partner, which has no standard
// form, is written as its own three-byte sequence so that it reads back unchanged.
std::string utf16ToUtf8(const char16_t* text, std::size_t length, Utf8Form form);
inline std::string utf16ToUtf8(const std::u16string& text, Utf8Form form) {
    return utf16ToUtf8(text.data(), text.size(), form);
}

// Decodes UTF-8 bytes, accepting the modified forms above. Each byte that does
// not start a well-formed sequence becomes U+FFFD, so nothing stops the decoding.
std::u16string utf8ToUtf16(const char* bytes, std::size_t length);
inline std::u16string utf8ToUtf16(const std::string& bytes) {
    return utf8ToUtf16(bytes.data(), bytes.size());
}

}  // namespace corvane
