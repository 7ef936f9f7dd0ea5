#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

int lastError() {
    return errno;
}

void setLastError(int error) {
    errno = error;
}

int accessDeniedError() {
    return EACCES;
}

std::size_t systemErrorText(int error, char* out, std::size_t capacity) {
    if (capacity == 0)
        return 0;
    out[0] = '\0';
    // glibc's strerror_r may return a static text instead of filling the buffer,
    // and answers "Unknown error N" for numbers it does not know.
    const char* text = strerror_r(error, out, capacity);
    if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) {
        out[0] = '\0';
        return 0;
    }
    if (text != out) {
        std::strncpy(out, text, capacity - 1);
        out[capacity - 1] = '\0';
    }
    return std::strlen(out);
}

}  // namespace platform
