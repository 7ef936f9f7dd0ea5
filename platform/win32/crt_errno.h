// The C run-time library's error numbers for Windows errors.
#pragma once

#include <cstdint>

namespace platform {

// The errno that the Microsoft C run-time library gives a Windows error code
// (its own mapping, which _open applies when the system refuses to open a
// file): EINVAL for every code that the library does not list. The values are
// the run-time library's own (<cerrno> of a Windows build), not those of POSIX.
int crtErrnoForWindowsError(std::uint32_t error);

}  // namespace platform
