// Conversion of POSIX time stamps to file times, shared by the POSIX seam.
#pragma once

#include <time.h>

#include "platform/clock.h"

namespace platform {

// A time stamp as a file time; stamps before 1601 become 0.
FileTime fileTimeFromTimespec(const timespec& stamp);

}  // namespace platform
