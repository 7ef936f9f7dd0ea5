// The splash: one bitmap of the program's resources in a popup without
// caption, centred on a parent window or on the screen. Without a reachable
// display it does nothing. Main thread only.
#pragma once

#include <cstdint>

#include "platform/module_loader.h"
#include "platform/splash_popup.h"
#include "platform/window_system.h"

namespace corvane {

struct SplashPosition {
    int x;
    int y;
};

// The popup's top-left corner that centres a client of the given size on the
// area: each half is truncated toward zero on its own before the subtraction.
SplashPosition centredSplashPosition(const platform::ScreenRect& area, int clientWidth, int clientHeight);

class SplashWindow {
  public:
    // Creates the popup, hidden, with the module's bitmap resource bitmapId.
    // parent may be null (centre on the screen).
    SplashWindow(platform::WindowHandle parent, platform::ModuleHandle module, uint16_t bitmapId);
    virtual ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // Centres the popup on the parent or the screen, shows it and paints it.
    void showCentered();
    void hide();
    // Hides the popup if shown, then destroys it.
    void close();

    bool isVisible() const { return visible != 0; }

  private:
    int visible = 0;
    platform::WindowHandle parent;
    platform::SplashPopup popup;
};

}  // namespace corvane
