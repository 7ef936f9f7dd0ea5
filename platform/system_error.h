// The calling thread's last system error and the system's text for an error number.
#pragma once

#include <cstddef>

namespace platform {

// The error number that the last failed system call of this thread left.
int lastError();

// Sets the calling thread's last error (used by the seam's own failure paths and by tests).
void setLastError(int error);

// The error number the system uses for a refused access (5 on Windows).
int accessDeniedError();

// Writes the system's text for error, NUL-terminated, into out (capacity > 0).
// Returns the number of characters written, 0 when the system has no text for it.
std::size_t systemErrorText(int error, char* out, std::size_t capacity);

}  // namespace platform
