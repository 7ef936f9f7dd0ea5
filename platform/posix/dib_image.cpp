/*
 * Decodes an uncompressed 32-bit device-independent bitmap into a top-down array of 0x00RRGGBB
 * pixels. decodeDib reads the little-endian header fields, refuses any other format, checks that
 * the bytes cover every row, then copies the rows, reversing their order when they are stored
 * bottom-up.
 */
#include "platform/posix/dib_image.h"

namespace platform::posix {
namespace {

uint32_t readLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint32_t uncompressed = 0;
constexpr int maxSide = 1 << 14;

}  // namespace

bool decodeDib(const BitmapResource& bitmap, DibImage* image) {
    const unsigned char* b = bitmap.bytes;
    if (b == nullptr || bitmap.size < 40)
        return false;
    const uint32_t headerSize = readLe32(b);
    const int32_t width = static_cast<int32_t>(readLe32(b + 4));
    const int32_t height = static_cast<int32_t>(readLe32(b + 8));
    const uint16_t planes = readLe16(b + 12);
    const uint16_t bitsPerPixel = readLe16(b + 14);
    const uint32_t compression = readLe32(b + 16);
    const uint32_t coloursUsed = readLe32(b + 32);
    if (headerSize < 40 || headerSize > bitmap.size || planes != 1 || bitsPerPixel != 32 ||
        compression != uncompressed)
        return false;
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    // The side limit and the 256-entry colour table cap keep the offset and pixel count far from
    // overflow.
    if (width <= 0 || width > maxSide || rows <= 0 || rows > maxSide || coloursUsed > 256)
        return false;
    // Pixel rows start after the header and a colour table of 4 bytes per entry.
    const std::size_t offset = headerSize + static_cast<std::size_t>(coloursUsed) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Division instead of rows * rowBytes avoids overflow: width 2 and 3 rows need 24 bytes after
    // the offset, and 23 gives 23 / 8 = 2, under 3.
    if (offset > bitmap.size || (bitmap.size - offset) / rowBytes < static_cast<std::size_t>(rows))
        return false;

    image->width = width;
    image->height = rows;
    image->pixels.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
        // Bottom-up data stores the last row first, so output row 0 reads source row rows - 1.
        const int sourceRow = bottomUp ? rows - 1 - y : y;
        const unsigned char* source = b + offset + static_cast<std::size_t>(sourceRow) * rowBytes;
        uint32_t* target = &image->pixels[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x)
            target[x] = readLe32(source + 4 * x) & 0x00FFFFFFu;  // bytes blue, green, red, unused
    }
    return true;
}

}  // namespace platform::posix
