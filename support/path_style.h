// The rules by which path strings are read, shared by the path-string
// functions (which always read Windows paths) and the file-system helpers
// (which read the host's own paths).
#pragma once

#include <cstddef>

namespace OSTKIT {

struct PathStyle {
    char separator;           // written between components
    char alternateSeparator;  // also read as a separator ('\0' for none)
    bool driveLetters;        // "X:" at the start names a drive
    bool networkShares;       // a leading pair of separators (\\server\share) is kept
    bool keepsLoneRoot;       // a path that is one separator names the root and stays
};

// Windows paths: '\\' with '/' also read, drives and shares; "\\" alone
// normalises to the empty text.
const PathStyle& windowsPathStyle();

// The host file system's paths (the Windows style on a Windows host).
const PathStyle& hostPathStyle();

inline bool isPathSeparator(const PathStyle& style, char c) {
    return c == style.separator || (c != '\0' && c == style.alternateSeparator);
}

// True for a bare drive such as "C:" of the given length.
inline bool isBareDrive(const PathStyle& style, const char* text, std::size_t length) {
    return style.driveLetters && length == 2 && text[1] == ':';
}

// The run-time library's ASCII upper-casing, independent of the locale.
inline char toUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Normalises text in place: every alternate separator becomes the separator;
// every run of separators shrinks to one, except that a leading pair stays
// (and a longer leading run shrinks to two) when the style has network
// shares; a separator that ends the text is then removed, unless it is the
// whole text and the style keeps a lone root. Returns the new length.
std::size_t normaliseInPlace(const PathStyle& style, char* text);

// Splits a normalised text at its last separator. text must have room for two
// more characters: a bare drive "C:" becomes "C:\." first. Returns false (and
// leaves the outputs alone) when there is no separator. The directory is the
// text before the separator (the separator itself when it is a kept lone
// root); the name is the text after it. Each output must hold the length of
// text plus one character.
bool splitNormalised(const PathStyle& style, char* text, char* directory, char* name);

}  // namespace OSTKIT
