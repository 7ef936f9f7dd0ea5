// Registers the bitmaps that the build embeds as data with the program module's resources.
#include "platform/resources.h"
#include "resources/resource_ids.h"

extern "C" const unsigned char corvane_splash_bitmap_start[];
extern "C" const unsigned char corvane_splash_bitmap_end[];

namespace {

const bool registered = [] {
    platform::registerProgramBitmap(
        CORVANE_SPLASH_BITMAP, corvane_splash_bitmap_start,
        static_cast<std::size_t>(corvane_splash_bitmap_end - corvane_splash_bitmap_start));
    return true;
}();

}  // namespace
