// Enumeration of a directory's entries, optionally filtered by a wildcard pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/directory_search.h"
#include "support/file_entry.h"

namespace OSTKIT {

// The longest directory (without its terminator) that nextDirEntry searches.
constexpr std::size_t kMaxEnumeratedDirectoryLength = 2043;

// The state of one enumeration, owned by its caller from openDir to closeDir.
struct DirIterator {
    std::unique_ptr<platform::DirectorySearch> find;  // null until the first search
    std::string dir;
    std::string pattern;
    bool hasPattern = false;
    int done = 0;  // 1 once the enumeration has ended
};

// Starts enumerating directory (a host path), keeping only the entries whose
// names match pattern (see matchWildcards; null keeps every entry). Returns
// null when directory is null or memory runs out.
DirIterator* openDir(const char* directory, const char* pattern);

// Fills entry with the next entry (never "." or ".."), its path being the
// directory, one separator and the name. Returns 1, or 0 at the end; the end
// is final, and also comes at once when the directory cannot be read or is
// longer than kMaxEnumeratedDirectoryLength.
int nextDirEntry(DirIterator* iterator, FileEntry* entry);

// Ends the search and frees the iterator. Returns 1.
int closeDir(DirIterator* iterator);

}  // namespace OSTKIT
