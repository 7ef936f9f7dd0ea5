/*
 * Wraps the dynamic loader: module handles are dlopen handles, functions come from dlsym, and file
 * paths come from /proc/self/exe or dladdr. Each path result goes through copyPath, giving its
 * length, or 0 and an empty string when unavailable or too long.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "platform/module_loader.h"

namespace platform {
namespace {

std::size_t copyPath(const char* path, std::size_t length, char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0)
        return 0;
    // The terminating null needs room too: a 5-byte path needs capacity 6.
    if (length + 1 > capacity) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, path, length);
    out[length] = '\0';
    return length;
}

}  // namespace

// A module handle is the dynamic loader's handle itself.
ModuleHandle loadLibrary(const char* path) {
    if (path == nullptr)
        return nullptr;
    return static_cast<ModuleHandle>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

ModuleHandle programModule() {
    // dlopen(nullptr) opens the main program; the handle is made once, on the first call.
    static ModuleHandle program = static_cast<ModuleHandle>(dlopen(nullptr, RTLD_NOW));
    return program;
}

ModuleFunction findFunction(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<ModuleFunction>(dlsym(module, name));
}

std::size_t programFilePath(char* out, std::size_t capacity) {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no null; a result filling the whole buffer may be cut short, so it is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        if (out != nullptr && capacity > 0)
            out[0] = '\0';
        return 0;
    }
    return copyPath(path, static_cast<std::size_t>(length), out, capacity);
}

std::size_t moduleFilePathContaining(const void* address, char* out, std::size_t capacity) {
    Dl_info info;
    // Only absolute names are returned.
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] != '/') {
        if (out != nullptr && capacity > 0)
            out[0] = '\0';
        return 0;
    }
    return copyPath(info.dli_fname, std::strlen(info.dli_fname), out, capacity);
}

char directorySeparator() {
    return '/';
}

}  // namespace platform
