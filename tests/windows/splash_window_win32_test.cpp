// The splash on Windows: the "STATIC" bitmap popup made from the program's
// resource script, centred on the screen or on a parent and read back from
// the window system.
#include "launcher/splash_window.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "launcher/instance_title.h"
#include "launcher/launcher.h"
#include "platform/resources.h"
#include "platform/splash_popup.h"
#include "resources/resource_ids.h"

namespace {

// Size of the splash bitmap in the resource script; the geometry checks below compare against
// these.
constexpr int kBitmapWidth = 640;
constexpr int kBitmapHeight = 400;

// The splash is the one top-level "STATIC" window without a title.
platform::WindowHandle splashOnScreen() {
    // Top-level STATIC window with an empty title; nullptr when none is open, which the tests use
    // to see that close destroyed the popup.
    return platform::findWindow("STATIC", "");
}

// The full-screen area and the client size, as a popup of the bitmap sees them.
struct Geometry {
    platform::ScreenRect area;
    int clientWidth = 0;
    int clientHeight = 0;
};

// Creates a throwaway popup with no parent to read the screen area and client size the real splash
// will see. It then destroys the popup so that splashOnScreen finds only the splash each test
// makes. If the popup cannot be made, the client sizes stay 0.
Geometry geometryOfThePopup() {
    Geometry geometry;
    const platform::BitmapResource bitmap =
        platform::findBitmapResource(platform::programModule(), CORVANE_SPLASH_BITMAP);
    platform::SplashPopup probe = platform::createSplashPopup(nullptr, bitmap);
    EXPECT_NE(probe, nullptr);
    if (probe == nullptr)
        return geometry;
    geometry.area = platform::fullScreenArea(probe);
    platform::splashClientSize(probe, &geometry.clientWidth, &geometry.clientHeight);
    platform::destroySplash(probe);
    return geometry;
}

TEST(WindowsSplash, TheResourceScriptCarriesThe640By400BitmapAt32Bits) {
    const platform::BitmapResource bitmap =
        platform::findBitmapResource(platform::programModule(), CORVANE_SPLASH_BITMAP);
    // 1024040 bytes is a 40-byte header plus 640 × 400 pixels × 4 bytes (1024000), so nothing else
    // follows the header.
    ASSERT_EQ(bitmap.size, 1024040u);
    // Reads the little-endian 32-bit header field that starts at offset.
    auto le32 = [&](int offset) {
        return static_cast<std::int32_t>(bitmap.bytes[offset] | bitmap.bytes[offset + 1] << 8 |
                                         bitmap.bytes[offset + 2] << 16 | bitmap.bytes[offset + 3] << 24);
    };
    EXPECT_EQ(le32(0), 40);
    EXPECT_EQ(le32(4), kBitmapWidth);
    EXPECT_EQ(le32(8), kBitmapHeight);  // positive: bottom-up
    // Offset 14 is the low byte of the bit count.
    EXPECT_EQ(bitmap.bytes[14], 32);
    EXPECT_EQ(le32(16), 0);  // uncompressed
    // An id the script does not carry gives a null bytes pointer.
    EXPECT_EQ(platform::findBitmapResource(platform::programModule(), 1002).bytes, nullptr);
}

TEST(WindowsSplash, ThePopupTakesTheBitmapsSizeInsideItsFrame) {
    const Geometry geometry = geometryOfThePopup();
    EXPECT_EQ(geometry.clientWidth, kBitmapWidth);
    EXPECT_EQ(geometry.clientHeight, kBitmapHeight);
    EXPECT_GT(geometry.area.right, 0);
    EXPECT_GT(geometry.area.bottom, 0);
}

TEST(WindowsSplash, ShowCenteredPlacesThePopupAtTheCentreOfTheFullScreenArea) {
    const Geometry geometry = geometryOfThePopup();
    corvane::SplashWindow splash(nullptr, platform::programModule(), CORVANE_SPLASH_BITMAP);
    splash.showCentered();
    EXPECT_TRUE(splash.isVisible());

    platform::WindowHandle popup = splashOnScreen();
    ASSERT_NE(popup, nullptr);
    platform::ScreenRect rect;
    ASSERT_TRUE(platform::windowRectangle(popup, &rect));
    // Integer centring: on a 1920 × 1080 area the left edge is 960 − 320 = 640 and the top is 540
    // − 200 = 340.
    EXPECT_EQ(rect.left, geometry.area.right / 2 - kBitmapWidth / 2);
    EXPECT_EQ(rect.top, geometry.area.bottom / 2 - kBitmapHeight / 2);
    // The outer rectangle adds the frame on each side of the bitmap-sized client area.
    EXPECT_EQ(rect.right - rect.left, kBitmapWidth + 2 * platform::splashFrameWidth);
    EXPECT_EQ(rect.bottom - rect.top, kBitmapHeight + 2 * platform::splashFrameWidth);

    splash.close();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splashOnScreen(), nullptr);
}

TEST(WindowsSplash, WithAParentTheWholeParentRectangleIsCentredOn) {
    corvane::registerLauncherWindowClass();
    platform::WindowHandle parent =
        platform::createHiddenWindow(corvane::launcherWindowClass, "splash parent");
    ASSERT_NE(parent, nullptr);
    platform::ScreenRect parentRect;
    ASSERT_TRUE(platform::windowRectangle(parent, &parentRect));

    corvane::SplashWindow splash(parent, platform::programModule(), CORVANE_SPLASH_BITMAP);
    splash.showCentered();
    platform::ScreenRect rect;
    ASSERT_TRUE(platform::windowRectangle(splashOnScreen(), &rect));
    // With a parent, the expected place comes from centredSplashPosition over the parent's whole
    // window rectangle, not the screen.
    const corvane::SplashPosition expected =
        corvane::centredSplashPosition(parentRect, kBitmapWidth, kBitmapHeight);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    splash.close();
    EXPECT_TRUE(platform::destroyWindow(parent));
}

TEST(WindowsSplash, ClosingASplashThatWasNeverShownDestroysIt) {
    auto* splash = new corvane::SplashWindow(nullptr, platform::programModule(), CORVANE_SPLASH_BITMAP);
    // Closing before any show is allowed and leaves the splash not visible.
    splash->close();
    EXPECT_FALSE(splash->isVisible());
    delete splash;
    // Shown and hidden again: still there until closed.
    corvane::SplashWindow again(nullptr, platform::programModule(), CORVANE_SPLASH_BITMAP);
    again.showCentered();
    // hide only makes the popup invisible; the window stays until close, after which
    // splashOnScreen finds none.
    again.hide();
    EXPECT_FALSE(again.isVisible());
    again.close();
    EXPECT_EQ(splashOnScreen(), nullptr);
}

}  // namespace
