// What the tag of a reparse point says about its file.
#pragma once

#include <cstdint>

namespace platform {

// Whether a reparse point with this tag makes its file a name for another
// file or directory (a symbolic link, a junction, a mount point): the tag's
// name-surrogate bit, bit 29. Other reparse points (files kept in the cloud,
// deduplicated or compressed by the system, ...) hold the file's own data,
// which the system's filters present to an ordinary open.
constexpr bool reparseTagNamesAnotherFile(std::uint32_t tag) {
    return (tag & 0x20000000u) != 0;
}

}  // namespace platform
