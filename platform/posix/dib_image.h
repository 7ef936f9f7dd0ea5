// Decoding of the device-independent bitmaps that the splash shows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/resources.h"

namespace platform::posix {

struct DibImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // top row first, each 0x00RRGGBB
};

// Decodes an uncompressed 32-bit bitmap (40-byte or larger header, bottom-up
// or top-down rows). False for any other kind, or when the bytes are too few
// for the size the header gives.
bool decodeDib(const BitmapResource& bitmap, DibImage* image);

}  // namespace platform::posix
