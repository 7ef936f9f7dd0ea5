/*
 * Converts a POSIX time stamp to a file time: 100-nanosecond units since 1601, split into two
 * 32-bit halves.
 */
#include "platform/posix/file_time_posix.h"

#include <cstdint>

namespace platform {

FileTime fileTimeFromTimespec(const timespec& stamp) {
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::int64_t kEpochDifference = 11644473600;
    const std::int64_t seconds = static_cast<std::int64_t>(stamp.tv_sec) + kEpochDifference;
    if (seconds < 0)
        return FileTime{0, 0};
    // For example, tv_sec 0 gives 116444736000000000 units.
    const std::uint64_t units = static_cast<std::uint64_t>(seconds) * 10000000 + stamp.tv_nsec / 100;
    return FileTime{static_cast<std::uint32_t>(units), static_cast<std::uint32_t>(units >> 32)};
}

}  // namespace platform
