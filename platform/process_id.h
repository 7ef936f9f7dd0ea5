// The identity of the running process.
#pragma once

#include <cstdint>

namespace platform {

// The operating system's id of the calling process. Never fails; any thread may call it.
uint32_t currentProcessId();

}  // namespace platform
