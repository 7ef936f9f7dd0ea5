// Draws the program's own images: the splash bitmap (640 x 400, 32 bits per
// pixel, bottom-up, written as a .bmp file whose data after the 14-byte file
// header is the device-independent bitmap the program embeds) and the program
// icon (.ico with 16 x 16 and 32 x 32 images).
//
//   make_resource_images --splash <file.bmp>
//   make_resource_images --icon <file.ico>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Pixels are 0xAARRGGBB, and alpha 0 marks a transparent pixel, which the icon's mask relies on.
// fill clips to the canvas, so a rectangle may reach past its edges.
struct Canvas {
    int width;
    int height;
    std::vector<uint32_t> pixels;  // top row first, 0xAARRGGBB

    // Every pixel starts at 0: transparent black.
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void fill(int x0, int y0, int w, int h, uint32_t colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height)
                    at(x, y) = colour;
    }
};

// Alpha is always FF; the components are not masked, so each must be within 0..255.
uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// A 5 x 7 block font for the letters the splash writes.
const char* glyph(char c) {
    // Each glyph is 7 rows of 5 characters, 35 in all, with '#' for an inked cell; a letter with
    // no case here gets "".
    switch (c) {
        case 'C':
            return " ### "
                   "#   #"
                   "#    "
                   "#    "
                   "#    "
                   "#   #"
                   " ### ";
        case 'O':
            return " ### "
                   "#   #"
                   "#   #"
                   "#   #"
                   "#   #"
                   "#   #"
                   " ### ";
        case 'R':
            return "#### "
                   "#   #"
                   "#   #"
                   "#### "
                   "# #  "
                   "#  # "
                   "#   #";
        case 'V':
            return "#   #"
                   "#   #"
                   "#   #"
                   "#   #"
                   "#   #"
                   " # # "
                   "  #  ";
        case 'A':
            return " ### "
                   "#   #"
                   "#   #"
                   "#####"
                   "#   #"
                   "#   #"
                   "#   #";
        case 'N':
            return "#   #"
                   "##  #"
                   "# # #"
                   "#  ##"
                   "#   #"
                   "#   #"
                   "#   #";
        case 'E':
            return "#####"
                   "#    "
                   "#    "
                   "#### "
                   "#    "
                   "#    "
                   "#####";
        default:
            return "";
    }
}

// Each letter advances 6 * scale pixels, five columns and a blank one. For "CORVANE" at scale 8
// from x 282, the last letter starts at 282 + 6 * 48 = 570 and ends at 610, which is where the
// underline of width 328 from 282 ends.
void drawText(Canvas& canvas, const char* text, int x, int y, int scale, uint32_t colour) {
    for (; *text != '\0'; ++text, x += 6 * scale) {
        const char* g = glyph(*text);
        // A character without a glyph draws nothing but still advances x.
        if (std::strlen(g) != 35)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (g[row * 5 + column] == '#')
                    canvas.fill(x + column * scale, y + row * scale, scale, scale, colour);
    }
}

// A ring open to the right: the mark of the program.
void drawMark(Canvas& canvas, double cx, double cy, double outer, double inner, uint32_t colour) {
    // Every pixel centre (x + 0.5, y + 0.5) is tested: it is coloured when its distance from the
    // centre lies between inner and outer and it is not in the wedge to the right where |dy| < 0.6
    // * dx.
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const bool opening = dx > 0 && std::fabs(dy) < dx * 0.6;
            if (r <= outer && r >= inner && !opening)
                canvas.at(x, y) = colour;
        }
}

Canvas drawSplash() {
    Canvas c(640, 400);
    // A gradient that differs along both axes, so every corner has its own colour.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            c.at(x, y) = rgb(16 + 64 * x / 639, 32 + 96 * y / 399, 112 + 112 * (x + y) / 1038);
    // Centred at (170, 200), the ring covers radii 62 to 90, a band 28 pixels wide.
    drawMark(c, 170, 200, 90, 62, rgb(240, 196, 64));
    drawText(c, "CORVANE", 282, 172, 8, rgb(250, 250, 250));
    c.fill(282, 246, 328, 4, rgb(240, 196, 64));
    return c;
}

Canvas drawIcon(int size) {
    // For size 32: half is 16, the outer radius 15.5 and the inner 8.8; pixels outside the ring
    // keep alpha 0.
    Canvas c(size, size);
    const double half = size / 2.0;
    drawMark(c, half, half, half - 0.5, half * 0.55, rgb(240, 196, 64));
    return c;  // transparent where the mark is not
}

// Low byte first; bits above 16 are dropped.
void putLe16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void putLe32(std::vector<unsigned char>& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

// Header (40 bytes) and bottom-up 32-bit pixels. heightField is the height the
// header states (twice the image height inside an icon, for its mask).
std::vector<unsigned char> deviceIndependentBitmap(Canvas& canvas, int heightField) {
    // The image size field is width * height * 4 whatever heightField says. Each row is 4 * width
    // bytes, always a multiple of 4, so rows need no padding; for the splash this is 640 * 400 * 4
    // = 1,024,000 bytes.
    std::vector<unsigned char> out;
    putLe32(out, 40);
    putLe32(out, static_cast<uint32_t>(canvas.width));
    putLe32(out, static_cast<uint32_t>(heightField));
    putLe16(out, 1);   // planes
    putLe16(out, 32);  // bits per pixel
    putLe32(out, 0);   // uncompressed
    putLe32(out, static_cast<uint32_t>(canvas.width * canvas.height * 4));
    putLe32(out, 2835);  // 72 dots per inch
    putLe32(out, 2835);
    putLe32(out, 0);  // colours used
    putLe32(out, 0);  // colours important
    // The last canvas row goes first, because a positive height means bottom-up.
    for (int y = canvas.height - 1; y >= 0; --y)
        for (int x = 0; x < canvas.width; ++x)
            putLe32(out, canvas.at(x, y));
    return out;
}

std::vector<unsigned char> splashFile() {
    Canvas splash = drawSplash();
    std::vector<unsigned char> dib = deviceIndependentBitmap(splash, splash.height);
    // A pixel written little-endian as 0xAARRGGBB lies in memory as B, G, R, A, so i + 3 is its
    // alpha byte; the header's first 40 bytes are skipped.
    for (std::size_t i = 0; i < dib.size(); i += 4)  // opaque data; the unused byte stays 0
        if (i >= 40)
            dib[i + 3] = 0;
    std::vector<unsigned char> out = {'B', 'M'};
    // File size 14 + 40 + 1,024,000 = 1,024,054; the pixels start at offset 54.
    putLe32(out, static_cast<uint32_t>(14 + dib.size()));
    putLe32(out, 0);
    putLe32(out, 14 + 40);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<unsigned char> iconFile() {
    const int sizes[] = {16, 32};
    std::vector<std::vector<unsigned char>> images;
    for (int size : sizes) {
        Canvas icon = drawIcon(size);
        // The stated height is doubled because it covers the colour rows and the mask that follows
        // them.
        std::vector<unsigned char> image = deviceIndependentBitmap(icon, 2 * size);
        // The AND mask: one bit per pixel, rows padded to 32 bits; set where transparent.
        const int rowBytes = ((size + 31) / 32) * 4;
        for (int y = size - 1; y >= 0; --y) {
            std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes), 0);
            for (int x = 0; x < size; ++x)
                if ((icon.at(x, y) >> 24) == 0)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
            image.insert(image.end(), row.begin(), row.end());
        }
        images.push_back(image);
    }
    std::vector<unsigned char> out;
    putLe16(out, 0);
    putLe16(out, 1);  // icon
    putLe16(out, static_cast<uint32_t>(images.size()));
    // A 6-byte header then 16 bytes per entry puts the first image at 38. Images are 40 + 1024 +
    // 64 = 1128 and 40 + 4096 + 128 = 4264 bytes, so the second starts at 1166.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Width and height are single bytes; 16 and 32 fit.
        out.push_back(static_cast<unsigned char>(sizes[i]));
        out.push_back(static_cast<unsigned char>(sizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        putLe16(out, 1);
        putLe16(out, 32);
        putLe32(out, static_cast<uint32_t>(images[i].size()));
        putLe32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

bool writeFile(const char* path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    // fclose is checked too, since buffered data may fail only on closing; either failure gives
    // false.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly a mode and a file name; anything else exits 2, and a failed write exits 1.
    if (argc != 3 || (std::strcmp(argv[1], "--splash") != 0 && std::strcmp(argv[1], "--icon") != 0)) {
        std::fprintf(stderr, "usage: %s --splash <file.bmp> | --icon <file.ico>\n", argv[0]);
        return 2;
    }
    const bool splash = std::strcmp(argv[1], "--splash") == 0;
    if (!writeFile(argv[2], splash ? splashFile() : iconFile())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
