// Searching a directory for the entries whose names match a pattern.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"

namespace platform {

// The attribute bit of a FoundFile that marks a directory.
constexpr std::uint32_t kDirectoryAttribute = 0x10;

// One entry that a search found.
struct FoundFile {
    std::uint32_t attributes;  // kDirectoryAttribute for a directory; no other bit is used
    std::uint32_t sizeHigh;    // the file's size in bytes: high 32 bits
    std::uint32_t sizeLow;     // and low 32 bits (0 for a directory)
    FileTime lastWriteTime;    // in Coordinated Universal Time
    char name[260];            // the entry's name alone, NUL-terminated
};

// An open search. Destroying it ends the search. One caller at a time.
class DirectorySearch {
  public:
    virtual ~DirectorySearch() = default;
    // Fills out with the next matching entry. False when there is none left
    // (and for good after that).
    virtual bool next(FoundFile* out) = 0;
};

// Starts a search for pattern, a path in the host's own spelling whose last
// component may hold the wildcards '*' (any run of characters, also none) and
// '?' (any one character); without wildcards it names the one entry to find.
// Names are compared as the host's file system compares them. Fills first with
// the first match and returns the open search; returns null when nothing
// matches or the directory cannot be read. The order of the entries is the
// file system's. Any thread may call it.
std::unique_ptr<DirectorySearch> startDirectorySearch(const char* pattern, FoundFile* first);

}  // namespace platform
