/*
 * The Windows id of the calling process.
 */
#include "platform/process_id.h"

#include "platform/win32/windows_api.h"

namespace platform {

uint32_t currentProcessId() {
    return GetCurrentProcessId();
}

}  // namespace platform
