// One directory entry as the file-system helpers report it, and the lookup of
// a single file.
#pragma once

#include <cstdint>

#include "platform/directory_search.h"
#include "support/date_time.h"

namespace OSTKIT {

// FileEntry::flags bit set for a directory.
constexpr std::uint32_t kFileEntryDirectory = 0x1;

struct FileEntry {
    char name[255];  // the entry's name, cut to 254 characters
    char path[511];  // the name alone after fillFileEntry; directory, separator and name after nextDirEntry
    std::int64_t size;
    DateTime mtime;  // the last-write time, in Coordinated Universal Time
    std::uint32_t flags;
};

// Fills entry (every byte reset first) from an entry that a directory search found.
void fillFileEntry(const platform::FoundFile* data, FileEntry* entry);

// Looks up path (a host path whose last component may hold '*' and '?').
// Returns 1 when something matches, filling entry (when given) from the first
// match; 0 when nothing does, leaving entry untouched.
int findFile(const char* path, FileEntry* entry);

}  // namespace OSTKIT
