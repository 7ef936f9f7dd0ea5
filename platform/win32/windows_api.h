// The Windows API as the Win32 side of the seam includes it: without the
// rarely used parts of <windows.h> and without its min and max macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "platform/clock.h"

namespace platform {

inline FileTime toFileTime(const FILETIME& time) {
    return FileTime{time.dwLowDateTime, time.dwHighDateTime};
}

// A FILETIME's two words as one count of 100-nanosecond units.
inline std::uint64_t toUnits(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace platform
