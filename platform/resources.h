// Resources carried by the program's modules (the splash bitmap).
#pragma once

#include <cstddef>

#include "platform/module_loader.h"

namespace platform {

// A bitmap resource as modules store it: a device-independent bitmap, that is a
// 40-byte header followed by its pixels.
struct BitmapResource {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    // Where findBitmapResource found it, for hosts that load bitmaps by id.
    ModuleHandle module = nullptr;
    unsigned id = 0;
};

// The bitmap resource with this id in the module; empty when there is none.
BitmapResource findBitmapResource(ModuleHandle module, unsigned id);

// Adds a bitmap to the program module's resources. Executables of this host
// carry no resource section, so the data that the build embeds registers itself
// with this during static initialisation; the Windows build compiles its
// resource script instead. The bytes must live for the life of the process.
void registerProgramBitmap(unsigned id, const unsigned char* bytes, std::size_t size);

}  // namespace platform
