/*
 * Converts a platform search result into a FileEntry; findFile uses the same conversion for a
 * single lookup, keeping only the first match.
 */
#include "support/file_entry.h"

#include <cstdio>
#include <cstring>

namespace OSTKIT {

void fillFileEntry(const platform::FoundFile* data, FileEntry* entry) {
    // Zeroing first keeps name terminated, since at most 254 bytes are copied into it.
    std::memset(entry, 0, sizeof *entry);
    // The two 32-bit halves are joined: sizeHigh 1 with sizeLow 5 gives 4294967301.
    entry->size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data->sizeHigh) << 32) | data->sizeLow);
    // The entry's name field is shorter than the system's; longer names are cut.
    std::memcpy(entry->name, data->name, strnlen(data->name, sizeof entry->name - 1));
    if (data->attributes & platform::kDirectoryAttribute)
        entry->flags |= kFileEntryDirectory;
    std::snprintf(entry->path, sizeof entry->path, "%s", entry->name);
    fileTimeToDateTime(&data->lastWriteTime, &entry->mtime);
}

int findFile(const char* path, FileEntry* entry) {
    if (path == nullptr)
        return 0;
    platform::FoundFile found{};
    if (platform::startDirectorySearch(path, &found) == nullptr)
        return 0;
    if (entry != nullptr)
        fillFileEntry(&found, entry);
    return 1;
}

}  // namespace OSTKIT
