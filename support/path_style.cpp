/*
 * Defines the fixed Windows style and the host style, and the two text steps that the path
 * functions run in order: normaliseInPlace first, then splitNormalised on its result, both working
 * in the caller's buffer.
 */
#include "support/path_style.h"

#include <cstring>

#include "platform/file_system.h"

namespace OSTKIT {

const PathStyle& windowsPathStyle() {
    static const PathStyle style{'\\', '/', true, true, false};
    return style;
}

const PathStyle& hostPathStyle() {
    // Built once, on the first call, from the platform's conventions.
    static const PathStyle style = [] {
        const platform::PathConventions& host = platform::hostPathConventions();
        // A host without drives names its root with a lone separator.
        return PathStyle{host.separator, host.alternateSeparator, host.driveLetters, host.networkShares,
                         !host.driveLetters};
    }();
    return style;
}

std::size_t normaliseInPlace(const PathStyle& style, char* text) {
    std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i) {
        if (isPathSeparator(style, text[i]))
            text[i] = style.separator;
    }
    std::size_t position = 0;
    // Windows example: a//b/ becomes a\b, because the first loop turns each / into \, the run at
    // position 1 loses one separator, and the separator at the end is removed.
    while (position < length) {
        if (text[position] != style.separator) {
            ++position;
            continue;
        }
        if (position + 1 == length) {
            if (!(position == 0 && style.keepsLoneRoot)) {
                text[position] = '\0';
                --length;
            }
            break;
        }
        if (text[position + 1] == style.separator) {
            if (position == 0 && style.networkShares) {
                // Keep the leading pair; the second separator is looked at next.
                ++position;
                continue;
            }
            // Drop one separator of the run and look at the same place again.
            std::memmove(text + position, text + position + 1, length - position);
            --length;
            continue;
        }
        ++position;
    }
    return length;
}

bool splitNormalised(const PathStyle& style, char* text, char* directory, char* name) {
    std::size_t length = std::strlen(text);
    if (isBareDrive(style, text, length)) {
        text[length++] = style.separator;
        text[length++] = '.';
        text[length] = '\0';
    }
    const char* last = std::strrchr(text, style.separator);
    if (last == nullptr)
        return false;
    const std::size_t directoryLength = static_cast<std::size_t>(last - text);
    if (directory != nullptr) {
        // A kept lone root such as / gives the directory / and an empty name; otherwise \dir gives
        // an empty directory and the name dir.
        const std::size_t kept = directoryLength == 0 && style.keepsLoneRoot ? 1 : directoryLength;
        std::memcpy(directory, text, kept);
        directory[kept] = '\0';
    }
    if (name != nullptr)
        std::strcpy(name, last + 1);
    return true;
}

}  // namespace OSTKIT
