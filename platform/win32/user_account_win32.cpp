/*
 * Gives the name and the text form of the security identifier of the user the process runs as,
 * each written into a caller's buffer and left empty on failure.
 */
#include "platform/user_account.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/windows_api.h"

// After <windows.h>, on which it builds.
#include <sddl.h>

namespace platform {

bool effectiveUserName(char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0)
        return false;
    DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    if (!GetUserNameA(out, &size)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool effectiveUserId(char* out, std::size_t capacity) {
    // The security identifier of the process's user, as "S-1-5-21-...".
    if (out == nullptr || capacity == 0)
        return false;
    out[0] = '\0';
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD needed = 0;
    // This call passes no buffer and only learns the size in needed; its failure is expected and
    // ignored.
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    // An allocation failure, like a needed of 0, gives a null buffer and so a false result.
    std::unique_ptr<unsigned char[]> buffer(needed > 0 ? new (std::nothrow) unsigned char[needed] : nullptr);
    char* text = nullptr;
    const bool converted =
        buffer != nullptr && GetTokenInformation(token, TokenUser, buffer.get(), needed, &needed) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text);
    CloseHandle(token);
    if (!converted)
        return false;
    const std::size_t length = std::strlen(text);
    // A 46-character text needs a capacity of 47; with less, out stays empty and the call returns
    // false.
    const bool fits = length + 1 <= capacity;
    if (fits)
        std::memcpy(out, text, length + 1);
    // The string from ConvertSidToStringSidA is allocated with LocalAlloc and freed here.
    LocalFree(text);
    return fits;
}

}  // namespace platform
