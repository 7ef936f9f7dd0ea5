// Centring of the splash, and a splash without a reachable display.
#include "launcher/splash_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "resources/resource_ids.h"
#include "tests/support/scoped_environment.h"

namespace {

// One row of the centring table: name is printed with any mismatch, area is the rectangle to
// centre in, and x, y are the expected top-left corner for a client of the given size.
struct CentringCase {
    const char* name;
    platform::ScreenRect area;
    int clientWidth;
    int clientHeight;
    int x;
    int y;
};

// Each expected corner is origin + area/2 - client/2, with both halves truncated on their own, and
// the rows bear out that the area's last two values are its right and bottom edges. For the odd
// client, 1920/2 - 641/2 = 960 - 320 = 640, where halving the difference would give 639; for the
// parent, (900 - 100)/2 - 320 + 100 = 180.
TEST(SplashCentringTest, HalvesAreTruncatedSeparatelyAndOffsetByTheAreaOrigin) {
    const CentringCase cases[] = {
        {"full screen 1920 x 1040", {0, 0, 1920, 1040}, 640, 400, 640, 320},
        {"odd area width", {0, 0, 1023, 768}, 640, 400, 191, 184},
        {"odd client size", {0, 0, 1920, 1080}, 641, 401, 640, 340},
        {"odd area and client", {0, 0, 1023, 767}, 641, 401, 191, 183},
        {"parent rectangle, frame included", {100, 50, 900, 650}, 640, 400, 180, 150},
        {"parent left of the primary screen", {-1280, 0, 0, 1024}, 640, 400, -960, 312},
        {"area smaller than the client", {0, 0, 300, 200}, 640, 400, -170, -100},
        {"negative width truncates toward zero", {0, 0, -3, -5}, 640, 400, -1 - 320, -2 - 200},
    };
    for (const CentringCase& c : cases) {
        const corvane::SplashPosition p =
            corvane::centredSplashPosition(c.area, c.clientWidth, c.clientHeight);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
    }
}

// DISPLAY is unset for the test's scope, so showing must leave the splash hidden, and closing and
// deleting it afterwards must still work.
TEST(SplashWindowTest, WithoutADisplayTheSplashIsSkippedAndEveryStepIsHarmless) {
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    auto* splash = new corvane::SplashWindow(nullptr, platform::programModule(), CORVANE_SPLASH_BITMAP);
    splash->showCentered();
    EXPECT_FALSE(splash->isVisible());
    splash->close();
    delete splash;
}

TEST(SplashBitmapTest, TheEmbeddedBitmapIs640By400At32BitsBottomUp) {
    const platform::BitmapResource bitmap =
        platform::findBitmapResource(platform::programModule(), CORVANE_SPLASH_BITMAP);
    // 640 * 400 pixels at 4 bytes each is 1024000 bytes, plus the 40-byte header checked below.
    ASSERT_EQ(bitmap.size, 1024040u);
    auto le32 = [&](int offset) {
        return static_cast<int32_t>(bitmap.bytes[offset] | bitmap.bytes[offset + 1] << 8 |
                                    bitmap.bytes[offset + 2] << 16 | bitmap.bytes[offset + 3] << 24);
    };
    EXPECT_EQ(le32(0), 40);   // header size
    EXPECT_EQ(le32(4), 640);  // width
    EXPECT_EQ(le32(8), 400);  // positive height: bottom-up
    EXPECT_EQ(bitmap.bytes[14], 32);
    EXPECT_EQ(le32(16), 0);  // uncompressed
    // An id with no bitmap resource gives null bytes rather than failing.
    EXPECT_EQ(platform::findBitmapResource(platform::programModule(), 1002).bytes, nullptr);
}

}  // namespace
