/*
 * Keeps a mutex-guarded table of bitmaps by id, filled by registerProgramBitmap;
 * findBitmapResource looks ids up only for the program's own module.
 */
#include <map>
#include <mutex>

#include "platform/resources.h"

namespace platform {
namespace {

struct ProgramBitmaps {
    std::mutex lock;
    std::map<unsigned, BitmapResource> byId;
};

ProgramBitmaps& programBitmaps() {
    // Allocated on first call and never freed, so registrations from other files' static
    // initialisers work in any order.
    static ProgramBitmaps* bitmaps = new ProgramBitmaps;  // filled during static initialisation
    return *bitmaps;
}

}  // namespace

BitmapResource findBitmapResource(ModuleHandle module, unsigned id) {
    if (module != programModule())
        return BitmapResource();
    ProgramBitmaps& bitmaps = programBitmaps();
    std::lock_guard<std::mutex> guard(bitmaps.lock);
    auto it = bitmaps.byId.find(id);
    if (it == bitmaps.byId.end())
        return BitmapResource();
    BitmapResource bitmap = it->second;
    bitmap.module = module;
    bitmap.id = id;
    return bitmap;
}

void registerProgramBitmap(unsigned id, const unsigned char* bytes, std::size_t size) {
    ProgramBitmaps& bitmaps = programBitmaps();
    std::lock_guard<std::mutex> guard(bitmaps.lock);
    // A second registration of an id replaces the first.
    bitmaps.byId[id] = BitmapResource{bytes, size};
}

}  // namespace platform
