// The splash popup as an X11 window. The composed picture (frame and image)
// is the window's background pixmap, so the X server paints it on its own
// whenever the window shows, without any event handling by the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

#include "platform/posix/dib_image.h"
#include "platform/splash_popup.h"

struct platform::SplashPopupObject {
    Display* display = nullptr;
    Window window = 0;
    Pixmap pixmap = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

namespace platform {
namespace {

// The splash reports nothing: protocol errors (a server that lacks something)
// are ignored instead of ending the process as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

constexpr uint32_t dialogFace = 0xD4D0C8;
constexpr uint32_t edgeShadow = 0x808080;
constexpr uint32_t edgeDarkShadow = 0x404040;
constexpr uint32_t edgeLight = 0xFFFFFF;

// The image inside a 3-pixel dialog frame and a 2-pixel sunken edge.
std::vector<uint32_t> composeFramed(const posix::DibImage& image, int outerWidth, int outerHeight) {
    std::vector<uint32_t> out(static_cast<std::size_t>(outerWidth) * outerHeight, dialogFace);
    auto at = [&](int x, int y) -> uint32_t& { return out[static_cast<std::size_t>(y) * outerWidth + x]; };
    const int f = splashFrameWidth;
    for (int ring = 0; ring < 2; ++ring) {
        const int inset = f - 1 - ring;  // ring 0 is the inner line of the sunken edge
        const uint32_t upperLeft = ring == 0 ? edgeDarkShadow : edgeShadow;
        const uint32_t lowerRight = ring == 0 ? dialogFace : edgeLight;
        for (int x = inset; x < outerWidth - inset; ++x) {
            at(x, inset) = upperLeft;
            at(x, outerHeight - 1 - inset) = lowerRight;
        }
        for (int y = inset; y < outerHeight - inset; ++y) {
            at(inset, y) = upperLeft;
            at(outerWidth - 1 - inset, y) = lowerRight;
        }
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            at(f + x, f + y) = image.pixels[static_cast<std::size_t>(y) * image.width + x];
    return out;
}

// One 8-bit component placed under a visual's colour mask.
unsigned long placeComponent(uint32_t component, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0)
        ++bits;
    const unsigned long value =
        bits <= 8 ? component >> (8 - bits) : static_cast<unsigned long>(component) << (bits - 8);
    return (value << shift) & mask;
}

unsigned long toVisualPixel(uint32_t rgb, const Visual* visual) {
    return placeComponent((rgb >> 16) & 0xFF, visual->red_mask) |
           placeComponent((rgb >> 8) & 0xFF, visual->green_mask) |
           placeComponent(rgb & 0xFF, visual->blue_mask);
}

}  // namespace

SplashPopup createSplashPopup(WindowHandle, const BitmapResource& bitmap) {
    // The display first: without one there is nothing to show, and the bitmap
    // is not decoded at all.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    posix::DibImage image;
    if (!posix::decodeDib(bitmap, &image)) {
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(ignoreXError);
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (visual->c_class != TrueColor) {
        XCloseDisplay(display);
        return nullptr;
    }
    const int outerWidth = image.width + 2 * splashFrameWidth;
    const int outerHeight = image.height + 2 * splashFrameWidth;
    const std::vector<uint32_t> framed = composeFramed(image, outerWidth, outerHeight);

    XImage* picture =
        XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(outerWidth), static_cast<unsigned>(outerHeight), 32, 0);
    if (picture == nullptr) {
        XCloseDisplay(display);
        return nullptr;
    }
    picture->data =
        static_cast<char*>(std::malloc(static_cast<std::size_t>(picture->bytes_per_line) * outerHeight));
    if (picture->data == nullptr) {
        XDestroyImage(picture);
        XCloseDisplay(display);
        return nullptr;
    }
    for (int y = 0; y < outerHeight; ++y)
        for (int x = 0; x < outerWidth; ++x)
            XPutPixel(picture, x, y,
                      toVisualPixel(framed[static_cast<std::size_t>(y) * outerWidth + x], visual));

    const Window root = RootWindow(display, screen);
    auto* popup = new SplashPopupObject;
    popup->display = display;
    popup->clientWidth = image.width;
    popup->clientHeight = image.height;
    popup->pixmap = XCreatePixmap(display, root, static_cast<unsigned>(outerWidth),
                                  static_cast<unsigned>(outerHeight), static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, popup->pixmap, 0, nullptr);
    XPutImage(display, popup->pixmap, gc, picture, 0, 0, 0, 0, static_cast<unsigned>(outerWidth),
              static_cast<unsigned>(outerHeight));
    XFreeGC(display, gc);
    XDestroyImage(picture);  // frees the pixel data too

    XSetWindowAttributes attributes;
    attributes.override_redirect = True;  // a popup: no caption or decoration from a window manager
    attributes.background_pixmap = popup->pixmap;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display, screen);
    popup->window =
        XCreateWindow(display, root, 300, 300, static_cast<unsigned>(outerWidth),
                      static_cast<unsigned>(outerHeight), 0, depth, InputOutput, visual,
                      CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
    XFlush(display);
    return popup;
}

void splashClientSize(SplashPopup popup, int* width, int* height) {
    *width = popup != nullptr ? popup->clientWidth : 0;
    *height = popup != nullptr ? popup->clientHeight : 0;
}

ScreenRect fullScreenArea(SplashPopup popup) {
    ScreenRect area;
    if (popup != nullptr) {
        const int screen = DefaultScreen(popup->display);
        area.right = DisplayWidth(popup->display, screen);
        area.bottom = DisplayHeight(popup->display, screen);
    }
    return area;
}

bool windowRectangle(WindowHandle, ScreenRect* rect) {
    *rect = ScreenRect();
    return false;
}

void showSplashAt(SplashPopup popup, int x, int y) {
    if (popup == nullptr)
        return;
    XMoveWindow(popup->display, popup->window, x, y);
    XMapRaised(popup->display, popup->window);
    XSync(popup->display, False);
}

void hideSplash(SplashPopup popup) {
    if (popup == nullptr)
        return;
    XUnmapWindow(popup->display, popup->window);
    XSync(popup->display, False);
}

void destroySplash(SplashPopup popup) {
    if (popup == nullptr)
        return;
    XDestroyWindow(popup->display, popup->window);
    XFreePixmap(popup->display, popup->pixmap);
    XCloseDisplay(popup->display);
    delete popup;
}

}  // namespace platform
