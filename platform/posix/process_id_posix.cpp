/*
 * Returns getpid's value for the calling process as a uint32_t.
 */
#include "platform/process_id.h"

#include <unistd.h>

namespace platform {

uint32_t currentProcessId() {
    return static_cast<uint32_t>(getpid());
}

}  // namespace platform
