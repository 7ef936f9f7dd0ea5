// Bitmap resources from a module's resource section, which the Windows build
// fills from the resource script (resources/corvane.rc).
#include "platform/resources.h"

#include "platform/win32/windows_api.h"

namespace platform {

BitmapResource findBitmapResource(ModuleHandle module, unsigned id) {
    const HMODULE hmodule = reinterpret_cast<HMODULE>(module);
    HRSRC found = FindResourceA(hmodule, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (found == nullptr)
        return BitmapResource();
    HGLOBAL loaded = LoadResource(hmodule, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return BitmapResource();
    BitmapResource bitmap;
    bitmap.bytes = static_cast<const unsigned char*>(bytes);
    bitmap.size = SizeofResource(hmodule, found);
    bitmap.module = module;
    bitmap.id = id;
    return bitmap;
}

void registerProgramBitmap(unsigned, const unsigned char*, std::size_t) {
    // The program's bitmaps are in its resource section already.
}

}  // namespace platform
