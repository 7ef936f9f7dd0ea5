#include "platform/system_error.h"

#include <climits>

#include "platform/win32/windows_api.h"

namespace platform {

int lastError() {
    return static_cast<int>(GetLastError());
}

void setLastError(int error) {
    SetLastError(static_cast<DWORD>(error));
}

int accessDeniedError() {
    return ERROR_ACCESS_DENIED;
}

std::size_t systemErrorText(int error, char* out, std::size_t capacity) {
    if (capacity == 0)
        return 0;
    out[0] = '\0';
    // The system message table in the default language; the text is taken as
    // it stands, line end included, and insert markers such as %1 stay.
    const DWORD size = capacity > 0xFFFF ? 0xFFFF : static_cast<DWORD>(capacity);
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                        out, size, nullptr);
    if (length == 0) {
        out[0] = '\0';
        return 0;
    }
    return length;
}

}  // namespace platform
