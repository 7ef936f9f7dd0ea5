// Loading shared libraries at run time and finding the program's own file.
#pragma once

#include <cstddef>

namespace platform {

struct ModuleObject;
using ModuleHandle = ModuleObject*;

// Loads the library at path (a full path) with all its references resolved.
// Returns null when it cannot be loaded. The library stays loaded for the life
// of the process. Any thread may call it.
ModuleHandle loadLibrary(const char* path);

// The module of the running program itself (never null).
ModuleHandle programModule();

// An exported function of a loaded library, null when it exports none by that
// name. Cast it to its real type before calling it.
using ModuleFunction = void (*)();
ModuleFunction findFunction(ModuleHandle module, const char* name);

// Writes the full path of the running program's executable file, NUL-
// terminated, into out. Returns its length; 0 (out empty) when the path cannot
// be read or does not fit with its terminator, so a cut path is never used.
std::size_t programFilePath(char* out, std::size_t capacity);

// Like programFilePath, for the file of the loaded module that contains the
// given address (a function or object of that module).
std::size_t moduleFilePathContaining(const void* address, char* out, std::size_t capacity);

// The character that separates the folders of a path ('/' here).
char directorySeparator();

}  // namespace platform
