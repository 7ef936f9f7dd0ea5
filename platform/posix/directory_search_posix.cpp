#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/file_time_posix.h"

namespace platform {

namespace {

bool hasWildcards(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// Glob matching with '*' and '?' only (no character classes, no escapes),
// byte for byte, as POSIX file names are compared.
bool matchesPattern(const char* name, const char* pattern) {
    const char* starInPattern = nullptr;
    const char* resumeInName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starInPattern = pattern++;
            resumeInName = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (starInPattern != nullptr) {
            // Let the last '*' swallow one more character and try again.
            pattern = starInPattern + 1;
            name = ++resumeInName;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Fills found from the entry at path (following a symbolic link, or
// describing the link itself when it leads nowhere). False when the entry
// cannot be examined or its name does not fit.
bool describe(const std::string& path, const char* name, FoundFile* found) {
    if (std::strlen(name) >= sizeof found->name)
        return false;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 && lstat(path.c_str(), &status) != 0)
        return false;
    *found = FoundFile{};
    const bool isDirectory = S_ISDIR(status.st_mode);
    if (isDirectory) {
        found->attributes = kDirectoryAttribute;
    } else {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        found->sizeHigh = static_cast<std::uint32_t>(size >> 32);
        found->sizeLow = static_cast<std::uint32_t>(size);
    }
    found->lastWriteTime = fileTimeFromTimespec(status.st_mtim);
    std::strcpy(found->name, name);
    return true;
}

// A search that found its one entry by name.
class SingleEntrySearch : public DirectorySearch {
  public:
    bool next(FoundFile*) override { return false; }
};

class WildcardSearch : public DirectorySearch {
  public:
    // directoryPrefix is the directory followed by one '/'.
    WildcardSearch(DIR* stream, std::string directoryPrefix, std::string namePattern)
        : stream_(stream),
          directoryPrefix_(std::move(directoryPrefix)),
          namePattern_(std::move(namePattern)) {}
    ~WildcardSearch() override { closedir(stream_); }
    WildcardSearch(const WildcardSearch&) = delete;
    WildcardSearch& operator=(const WildcardSearch&) = delete;

    bool next(FoundFile* out) override {
        while (const dirent* entry = readdir(stream_)) {
            if (!matchesPattern(entry->d_name, namePattern_.c_str()))
                continue;
            if (describe(directoryPrefix_ + entry->d_name, entry->d_name, out))
                return true;
        }
        return false;
    }

  private:
    DIR* stream_;
    std::string directoryPrefix_;
    std::string namePattern_;
};

}  // namespace

std::unique_ptr<DirectorySearch> startDirectorySearch(const char* pattern, FoundFile* first) {
    const std::string path(pattern);
    const std::size_t lastSeparator = path.rfind('/');
    const std::string namePattern =
        lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
    if (namePattern.empty())
        return nullptr;
    if (!hasWildcards(namePattern)) {
        if (!describe(path, namePattern.c_str(), first))
            return nullptr;
        return std::make_unique<SingleEntrySearch>();
    }
    // "name*" searches the working directory, "/name*" the root.
    std::string directoryPrefix =
        lastSeparator == std::string::npos ? std::string("./") : path.substr(0, lastSeparator + 1);
    DIR* stream = opendir(directoryPrefix.c_str());
    if (stream == nullptr)
        return nullptr;
    auto search = std::make_unique<WildcardSearch>(stream, std::move(directoryPrefix), namePattern);
    if (!search->next(first))
        return nullptr;
    return search;
}

}  // namespace platform
