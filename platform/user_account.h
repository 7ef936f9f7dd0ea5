// The user the program runs as.
#pragma once

#include <cstddef>

namespace platform {

// Writes the host's name of the process's effective user, NUL-terminated, into
// out. False, with out empty, when the name cannot be read or does not fit.
bool effectiveUserName(char* out, std::size_t capacity);

// Writes a text that identifies the effective user without a name lookup (the
// numeric user id here), NUL-terminated, into out. Two users never share it.
// False, with out empty, when it does not fit.
bool effectiveUserId(char* out, std::size_t capacity);

}  // namespace platform
