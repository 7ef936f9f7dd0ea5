/*
 * Loads modules, looks up their exported functions and reports the file path of the program or of
 * the module holding a given address, with ModuleHandle and HMODULE cast back and forth. Both path
 * queries go through moduleFilePath, so every failure or cut path gives 0 and an empty string.
 */
#include "platform/module_loader.h"

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

HMODULE toHmodule(ModuleHandle module) {
    return reinterpret_cast<HMODULE>(module);
}

// GetModuleFileNameA into out; 0 (out empty) when it fails or the path is cut.
std::size_t moduleFilePath(HMODULE module, char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0)
        return 0;
    // The API takes a DWORD, so a larger capacity is clamped and the rest of the buffer goes
    // unused.
    const DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    const DWORD length = GetModuleFileNameA(module, out, size);
    // A cut path fills the whole buffer (and may lack its terminator).
    if (length == 0 || length >= size) {
        out[0] = '\0';
        return 0;
    }
    return length;
}

}  // namespace

ModuleHandle loadLibrary(const char* path) {
    if (path == nullptr)
        return nullptr;
    return reinterpret_cast<ModuleHandle>(LoadLibraryA(path));
}

ModuleHandle programModule() {
    return reinterpret_cast<ModuleHandle>(GetModuleHandleA(nullptr));
}

ModuleFunction findFunction(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<ModuleFunction>(GetProcAddress(toHmodule(module), name));
}

std::size_t programFilePath(char* out, std::size_t capacity) {
    // A null module asks for the path of the running executable itself.
    return moduleFilePath(nullptr, out, capacity);
}

std::size_t moduleFilePathContaining(const void* address, char* out, std::size_t capacity) {
    HMODULE module = nullptr;
    // The module is found from the address without raising its reference count, so there is
    // nothing to free afterwards.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<const char*>(address), &module)) {
        // The result is cleared here too, so callers see the same empty string as for a cut path.
        if (out != nullptr && capacity > 0)
            out[0] = '\0';
        return 0;
    }
    return moduleFilePath(module, out, capacity);
}

char directorySeparator() {
    return '\\';
}

}  // namespace platform
