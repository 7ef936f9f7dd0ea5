// A popup without caption that shows one bitmap: a dialog frame around a
// sunken edge around the image. It has no procedure of its own: once shown it
// stays painted without any message handling by the program. All calls come
// from the thread that created the popup.
#pragma once

#include <cstddef>

#include "platform/resources.h"
#include "platform/window_system.h"

namespace platform {

struct SplashPopupObject;
using SplashPopup = SplashPopupObject*;

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Width of the frame around the image on each side (3-pixel dialog frame plus
// 2-pixel sunken edge): the popup's outer size is the image's plus twice this.
constexpr int splashFrameWidth = 5;

// Creates the popup, hidden, holding the bitmap at its client size (the
// image's size). Null when no display can be reached or the bitmap is not an
// uncompressed 32-bit device-independent bitmap; the program then goes on
// without a splash.
SplashPopup createSplashPopup(WindowHandle parent, const BitmapResource& bitmap);

// The client area's size (the image's size).
void splashClientSize(SplashPopup popup, int* width, int* height);

// The area a full-screen window's client would cover on the popup's screen:
// left and top 0, right the width, bottom the height.
ScreenRect fullScreenArea(SplashPopup popup);

// A window's whole rectangle, frame included, in screen coordinates. False,
// with *rect all zero, for a window that has no place on a screen (on POSIX,
// every hidden window) or that is gone.
bool windowRectangle(WindowHandle window, ScreenRect* rect);

// Moves the popup's outer top-left corner to (x, y), keeps its size and
// stacking, shows it and paints it at once.
void showSplashAt(SplashPopup popup, int x, int y);

// Hides the popup; it can be shown again.
void hideSplash(SplashPopup popup);

// Destroys the popup and frees its resources. Null is ignored.
void destroySplash(SplashPopup popup);

}  // namespace platform
