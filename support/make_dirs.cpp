#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "support/file_system.h"
#include "support/path_style.h"

namespace OSTKIT {

namespace {

// The directory that makeDirsIn must bring about: the normalised full path,
// or its directory part when the path names a file (empty when it has none).
std::string targetDirectory(const PathStyle& style, const std::string& fullPath, bool pathNamesFile) {
    // Room for the "\\." that splitting a bare drive appends.
    std::string work(fullPath.size() + 3, '\0');
    std::memcpy(&work[0], fullPath.c_str(), fullPath.size() + 1);
    normaliseInPlace(style, &work[0]);
    if (!pathNamesFile)
        return work.c_str();
    std::string directory(work.size(), '\0');
    if (!splitNormalised(style, &work[0], &directory[0], nullptr))
        return std::string();
    return directory.c_str();
}

// Where the level-by-level creation starts: after the server and share of a
// network path, else at the beginning. npos (errno EINVAL) when a network
// path lacks its share.
std::size_t firstLevelStart(const PathStyle& style, const std::string& target) {
    if (!style.networkShares || target.size() < 2 || target[0] != style.separator ||
        target[1] != style.separator) {
        return 0;
    }
    const std::size_t afterServer = target.find(style.separator, 2);
    const std::size_t afterShare =
        afterServer == std::string::npos ? std::string::npos : target.find(style.separator, afterServer + 1);
    if (afterShare == std::string::npos) {
        errno = EINVAL;
        return std::string::npos;
    }
    return afterShare + 1;
}

// Creates one level unless it is there already. A drive or the root is
// passed over (not counted). False, after printing the failure, when the
// level can be neither created nor found as a directory.
bool makeLevel(const PathStyle& style, const std::string& prefix, int* levels) {
    if (prefix.empty() || isBareDrive(style, prefix.c_str(), prefix.size()))
        return true;
    if (platform::makeDirectory(prefix.c_str()) != 0) {
        const int error = errno;
        if (!platform::isExistingDirectory(prefix.c_str())) {
            std::fprintf(stderr, "Failed with %s, errno=%d\n", prefix.c_str(), error);
            errno = error;
            return false;
        }
    }
    ++*levels;
    return true;
}

}  // namespace

int makeDirs(const char* path, int pathNamesFile) {
    return makeDirsIn(nullptr, path, pathNamesFile);
}

int makeDirsIn(const char* base, const char* path, int pathNamesFile) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const PathStyle& style = hostPathStyle();
    std::string fullPath;
    if (base != nullptr && base[0] != '\0') {
        fullPath = base;
        fullPath += style.separator;
    }
    fullPath += path;
    if (fullPath.size() > kMaxMakeDirsPathLength) {
        errno = ENAMETOOLONG;
        return -1;
    }

    std::string target = targetDirectory(style, fullPath, pathNamesFile != 0);
    if (target.empty()) {
        // A bare file name lives in the working directory, which exists.
        if (pathNamesFile)
            return 0;
        errno = ENOENT;
        return -1;
    }
    // Most calls need one step. Something other than a directory in the way
    // is not success: the levels below find and report it.
    if (platform::makeDirectory(target.c_str()) == 0)
        return 0;
    if (errno == EEXIST && platform::isExistingDirectory(target.c_str()))
        return 0;

    target += style.separator;
    const std::size_t start = firstLevelStart(style, target);
    if (start == std::string::npos)
        return -1;
    int levels = 0;
    for (std::size_t cut = target.find(style.separator, start); cut != std::string::npos;
         cut = target.find(style.separator, cut + 1)) {
        if (!makeLevel(style, target.substr(0, cut), &levels))
            return -1;
    }
    // A network path that names only its server and share has no level to create.
    return levels == 0 ? -1 : 0;
}

}  // namespace OSTKIT
