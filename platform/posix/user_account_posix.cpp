/*
 * Looks up the effective user's name in the password database and writes the effective uid as
 * decimal text, each into the caller's buffer.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/user_account.h"

namespace platform {

bool effectiveUserName(char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0)
        return false;
    out[0] = '\0';
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the size is indeterminate; 16384 bytes is then used.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr || found->pw_name[0] == '\0')
        return false;
    const std::size_t length = std::strlen(found->pw_name);
    // No truncation: a 5-byte name needs capacity 6, else false.
    if (length + 1 > capacity)
        return false;
    std::memcpy(out, found->pw_name, length + 1);
    return true;
}

bool effectiveUserId(char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0)
        return false;
    const int written = std::snprintf(out, capacity, "%lu", static_cast<unsigned long>(geteuid()));
    // For uid 1000 snprintf returns 4, so capacity 5 suffices; a cut text is cleared.
    if (written < 0 || static_cast<std::size_t>(written) >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace platform
