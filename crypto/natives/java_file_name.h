// File names from Java strings. The VM hands out a string's characters as modified
// UTF-8, in which a character outside the Basic Multilingual Plane is two
// three-byte surrogates and U+0000 is C0 80; file systems take standard UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace corvane {

// The modified UTF-8 bytes with every surrogate pair rewritten as its standard
// four-byte sequence; all other bytes unchanged. U+0000 stays C0 80, so a name is
// never cut short at an embedded zero.
std::string fileNameFromModifiedUtf8(const char* bytes, std::size_t length);

}  // namespace corvane
