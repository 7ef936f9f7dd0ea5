/*
 * Enumerates a directory lazily. openDir only records the directory and the optional pattern. The
 * first nextDirEntry call starts the platform search, and later calls advance it, skipping "." and
 * ".." and any name the pattern rejects. Once the search yields nothing, done is set and every
 * later call returns 0 without touching find. closeDir deletes the iterator, destroying find with
 * it.
 */
#include "support/dir_iterator.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/file_system.h"
#include "support/path_string.h"

namespace OSTKIT {

namespace {

bool isDotEntry(const platform::FoundFile& found) {
    return (found.attributes & platform::kDirectoryAttribute) &&
           (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0);
}

// Starts the search over every entry of the iterator's directory.
bool startSearch(DirIterator* iterator, platform::FoundFile* found) {
    const platform::PathConventions& host = platform::hostPathConventions();
    char searchText[2048];
    // Longer directories are refused before formatting; the check after snprintf still catches a
    // search text cut short by the 2048-byte buffer.
    if (iterator->dir.size() > kMaxEnumeratedDirectoryLength)
        return false;
    const int length = std::snprintf(searchText, sizeof searchText, "%s%c%s", iterator->dir.c_str(),
                                     host.separator, host.everyEntry);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof searchText)
        return false;
    iterator->find = platform::startDirectorySearch(searchText, found);
    return iterator->find != nullptr;
}

}  // namespace

DirIterator* openDir(const char* directory, const char* pattern) {
    if (directory == nullptr)
        return nullptr;
    try {
        auto iterator = std::make_unique<DirIterator>();
        iterator->dir = directory;
        if (pattern != nullptr) {
            iterator->pattern = pattern;
            iterator->hasPattern = true;
        }
        return iterator.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int nextDirEntry(DirIterator* iterator, FileEntry* entry) {
    if (iterator->done)
        return 0;
    platform::FoundFile found{};
    // On the first call, found receives the first entry of the new search, which the loop below
    // filters like any later one.
    bool haveEntry = iterator->find == nullptr ? startSearch(iterator, &found) : iterator->find->next(&found);
    const char* pattern = iterator->pattern.c_str();
    while (haveEntry &&
           (isDotEntry(found) || (iterator->hasPattern && !matchWildcards(found.name, &pattern, 1)))) {
        haveEntry = iterator->find->next(&found);
    }
    if (!haveEntry) {
        // Setting done makes the end final, so a finished search is never asked again.
        iterator->done = 1;
        return 0;
    }
    fillFileEntry(&found, entry);
    // This overwrites the bare name that fillFileEntry put in path, cutting the joined text to the
    // field's 511 bytes.
    std::snprintf(entry->path, sizeof entry->path, "%s%c%s", iterator->dir.c_str(),
                  platform::hostPathConventions().separator, entry->name);
    return 1;
}

int closeDir(DirIterator* iterator) {
    delete iterator;
    return 1;
}

}  // namespace OSTKIT
