/*
 * Thin wrappers turn platform results into the int codes the header documents. A few add logic of
 * their own: isDirectory drops one trailing separator, changeDir selects a drive before entering
 * the directory, and findDriveByVolumeLabel scans the drive letters in order. No state is kept
 * between calls.
 */
#include "support/file_system.h"

#include <cstring>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "support/path_style.h"

namespace OSTKIT {

namespace {

// What the volume-label query reads a label into.
constexpr std::size_t kVolumeLabelCapacity = 1024;

// isDirectory drops a trailing separator only from paths shorter than this.
constexpr std::size_t kTrailingSeparatorLimit = 2047;

bool sameTextIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (toUpperAscii(*a) != toUpperAscii(*b))
            return false;
    }
    // Equal only when both strings end together: "AB" against "abc" stops at the end of a, and
    // '\0' differs from 'c'.
    return *a == *b;
}

}  // namespace

int flushFd(int descriptor) {
    return platform::flushToDisk(descriptor) ? 1 : 0;
}

int getFileSize(int descriptor, std::int64_t* size) {
    return platform::fileSizeOf(descriptor, size) ? 1 : 0;
}

int getFileWriteTime(int descriptor, DateTime* time) {
    platform::FileTime written{};
    if (!platform::lastWriteTimeOf(descriptor, &written))
        return -1;
    if (time != nullptr)
        fileTimeToDateTime(&written, time);
    return 1;
}

int makeDir(const char* path) {
    return platform::makeDirectory(path);
}

int isDirectory(const char* path) {
    if (path == nullptr)
        return 0;
    const std::size_t length = std::strlen(path);
    if (length == 0)
        return 0;
    const PathStyle& style = hostPathStyle();
    const std::size_t before = length - 1;
    // For "C:\tmp\" (length 7) before is 6 and "C:\tmp" is checked. A lone root such as "/" is
    // kept where keepsLoneRoot is set, and very long paths are checked as given.
    if (isPathSeparator(style, path[before]) && before < kTrailingSeparatorLimit &&
        !(before == 0 && style.keepsLoneRoot)) {
        return platform::isExistingDirectory(std::string(path, before).c_str()) ? 1 : 0;
    }
    return platform::isExistingDirectory(path) ? 1 : 0;
}

int getTempDir(char* buffer, std::size_t size) {
    const std::string directory = platform::temporaryDirectory();
    // size must exceed the length to leave room for the terminator, which memcpy copies too:
    // "/tmp" needs a size of at least 5.
    if (size == 0 || size <= directory.size())
        return 0;
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return 1;
}

int changeDir(const char* path) {
    if (hostPathStyle().driveLetters && path[0] != '\0' && path[1] == ':') {
        // path[1] is read only when path[0] is not the terminator. 'A' is 65, so drives are
        // numbered from 1: A is 1, B is 2.
        if (!platform::selectDrive(toUpperAscii(path[0]) - 64))
            return -2;
    }
    return platform::changeWorkingDirectory(path) == 0 ? 0 : -1;
}

int findDriveByVolumeLabel(const char* label, char* out) {
    char volumeLabel[kVolumeLabelCapacity];
    // Drives whose label cannot be read are skipped.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (platform::driveVolumeLabel(letter, volumeLabel, sizeof volumeLabel) &&
            sameTextIgnoringCase(volumeLabel, label)) {
            *out = letter;
            return 1;
        }
    }
    return 0;
}

}  // namespace OSTKIT
