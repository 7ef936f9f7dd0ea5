/*
 * Wraps a platform splash popup. The constructor creates it hidden from a bitmap resource,
 * showCentered places it over the parent or the full screen, and close or the destructor destroys
 * it. A null popup, as happens when no display can be reached, turns showing and hiding into
 * no-ops.
 */
#include "launcher/splash_window.h"

#include "platform/resources.h"

namespace corvane {

SplashPosition centredSplashPosition(const platform::ScreenRect& area, int clientWidth, int clientHeight) {
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    // For example, an area with left 100 and width 801 and a client width of 301 gives 400 - 150 +
    // 100 = 350.
    return SplashPosition{areaWidth / 2 - clientWidth / 2 + area.left,
                          areaHeight / 2 - clientHeight / 2 + area.top};
}

SplashWindow::SplashWindow(platform::WindowHandle parentWindow, platform::ModuleHandle module,
                           uint16_t bitmapId)
    : parent(parentWindow),
      popup(platform::createSplashPopup(parentWindow, platform::findBitmapResource(module, bitmapId))) {}

SplashWindow::~SplashWindow() {
    if (popup != nullptr)
        platform::destroySplash(popup);
}

void SplashWindow::showCentered() {
    if (popup == nullptr)
        return;
    int width = 0, height = 0;
    platform::splashClientSize(popup, &width, &height);
    platform::ScreenRect area;
    if (parent != nullptr)
        platform::windowRectangle(parent, &area);
    else
        area = platform::fullScreenArea(popup);
    const SplashPosition position = centredSplashPosition(area, width, height);
    platform::showSplashAt(popup, position.x, position.y);
    visible = 1;
}

void SplashWindow::hide() {
    if (popup != nullptr)
        platform::hideSplash(popup);
    visible = 0;
}

void SplashWindow::close() {
    if (visible == 1)
        hide();
    platform::destroySplash(popup);
    // Setting the popup to null keeps the destructor from destroying it a second time.
    popup = nullptr;
}

}  // namespace corvane
