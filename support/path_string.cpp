#include "support/path_string.h"

#include <cstring>

#include "support/path_style.h"

namespace OSTKIT {

namespace {

bool sameLetter(char a, char b) {
    return toUpperAscii(a) == toUpperAscii(b);
}

// One pattern against name, as matchWildcards describes.
bool matchesOne(const char* name, const char* pattern) {
    const std::size_t patternLength = std::strlen(pattern);
    std::size_t j = 0;  // position in name
    std::size_t k = 0;  // position in pattern
    while (k < patternLength) {
        if (sameLetter(name[j], pattern[k]) || (pattern[k] == '?' && name[j] != '\0')) {
            ++j;
            ++k;
            continue;
        }
        if (pattern[k] != '*') {
            // Go back to the nearest '*' before this place in the pattern.
            std::size_t star = k;
            while (star > 0 && pattern[star - 1] != '*')
                --star;
            if (star == 0)
                return false;
            k = star - 1;
        }
        // pattern[k] is '*': skip it and every '?' right after it.
        ++k;
        while (k < patternLength && pattern[k] == '?')
            ++k;
        if (k == patternLength)
            return true;
        while (name[j] != '\0' && !sameLetter(name[j], pattern[k]))
            ++j;
        if (name[j] == '\0')
            return false;
        ++j;
        ++k;
    }
    return name[j] == '\0';
}

}  // namespace

char* normalisePath(char* path, char* out) {
    char* text = path;
    if (out != nullptr) {
        if (out != path)
            std::strcpy(out, path);
        text = out;
    }
    normaliseInPlace(windowsPathStyle(), text);
    return text;
}

int splitPath(const char* path, char* directory, char* name) {
    if (directory != nullptr)
        directory[0] = '\0';
    if (name != nullptr)
        name[0] = '\0';
    // A bare drive gains "\\." here, which always fits.
    char work[kMaxSplitPathLength + 1];
    const std::size_t length = std::strlen(path);
    if (length > kMaxSplitPathLength)
        return 0;
    std::memcpy(work, path, length + 1);
    normaliseInPlace(windowsPathStyle(), work);
    return splitNormalised(windowsPathStyle(), work, directory, name) ? 1 : 0;
}

int joinPath(const char* a, const char* b, char* buffer, std::size_t size) {
    const std::size_t lengthA = std::strlen(a);
    const std::size_t lengthB = std::strlen(b);
    if (size < lengthA + lengthB + 2)
        return 0;
    std::memcpy(buffer, a, lengthA);
    buffer[lengthA] = '\\';
    std::memcpy(buffer + lengthA + 1, b, lengthB + 1);
    return 1;
}

int isAbsolutePath(const char* path) {
    // Read straight from the path, with no copy to normalise: normalising keeps
    // the first character, and keeps the second one unless the text starts with
    // a separator. It empties only the empty text and a lone separator.
    const PathStyle& style = windowsPathStyle();
    if (isPathSeparator(style, path[0]))
        return path[1] != '\0' ? 1 : 0;
    return path[0] != '\0' && path[1] == ':' ? 1 : 0;
}

bool matchWildcards(const char* name, const char* const* patterns, int count) {
    for (int i = 0; i < count; ++i) {
        if (matchesOne(name, patterns[i]))
            return true;
    }
    return false;
}

int hasWildcard(const char* text) {
    return std::strpbrk(text, "?*") != nullptr ? 1 : 0;
}

}  // namespace OSTKIT
