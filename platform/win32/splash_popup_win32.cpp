// The splash popup on Windows: a "STATIC" control in bitmap mode, which sizes
// itself to its bitmap and paints it without any procedure of the program's.
#include "platform/splash_popup.h"

#include <cstdint>
#include <cstring>

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

HWND toHwnd(SplashPopup popup) {
    return reinterpret_cast<HWND>(popup);
}

std::int32_t littleEndian32(const unsigned char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return static_cast<std::int32_t>(value);
}

// An uncompressed 32-bit device-independent bitmap with its 40-byte header.
bool isUncompressed32BitBitmap(const BitmapResource& bitmap) {
    if (bitmap.bytes == nullptr || bitmap.size < 40)
        return false;
    const std::int32_t headerSize = littleEndian32(bitmap.bytes);
    const unsigned bitsPerPixel = bitmap.bytes[14] | bitmap.bytes[15] << 8;
    const std::int32_t compression = littleEndian32(bitmap.bytes + 16);
    return headerSize >= 40 && bitsPerPixel == 32 && compression == BI_RGB;
}

}  // namespace

SplashPopup createSplashPopup(WindowHandle parent, const BitmapResource& bitmap) {
    if (!isUncompressed32BitBitmap(bitmap) || bitmap.module == nullptr)
        return nullptr;
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(bitmap.module);
    // Hidden; the control ignores the size given and takes its bitmap's.
    const HWND popup =
        CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", "", WS_POPUP | WS_DLGFRAME | SS_BITMAP, 300, 300, 300,
                        300, reinterpret_cast<HWND>(parent), nullptr, module, nullptr);
    if (popup == nullptr)
        return nullptr;
    // The bitmap stays loaded for the life of the process, as the control
    // does not take it over.
    const HBITMAP image = LoadBitmapA(module, MAKEINTRESOURCEA(bitmap.id));
    SendMessageA(popup, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    // The control sizes itself to the bitmap, but some systems give the
    // bitmap's size to the whole window, frame included, which would cut the
    // image: make the client area exactly the image.
    BITMAP size{};
    if (image != nullptr && GetObjectA(image, sizeof size, &size) != 0) {
        RECT outer{0, 0, size.bmWidth, size.bmHeight};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(popup, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrA(popup, GWL_EXSTYLE)));
        SetWindowPos(popup, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return reinterpret_cast<SplashPopup>(popup);
}

void splashClientSize(SplashPopup popup, int* width, int* height) {
    RECT client{};
    GetClientRect(toHwnd(popup), &client);
    *width = client.right;
    *height = client.bottom;
}

ScreenRect fullScreenArea(SplashPopup) {
    ScreenRect area;
    area.right = GetSystemMetrics(SM_CXFULLSCREEN);
    area.bottom = GetSystemMetrics(SM_CYFULLSCREEN);
    return area;
}

bool windowRectangle(WindowHandle window, ScreenRect* rect) {
    *rect = ScreenRect();
    RECT bounds{};
    if (window == nullptr || !GetWindowRect(reinterpret_cast<HWND>(window), &bounds))
        return false;
    rect->left = bounds.left;
    rect->top = bounds.top;
    rect->right = bounds.right;
    rect->bottom = bounds.bottom;
    return true;
}

void showSplashAt(SplashPopup popup, int x, int y) {
    const HWND window = toHwnd(popup);
    // The size and the place in the z-order given are not applied.
    HDWP positions = BeginDeferWindowPos(1);
    if (positions != nullptr) {
        positions = DeferWindowPos(positions, window, HWND_NOTOPMOST, x, y, 50, 50,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        if (positions != nullptr)
            EndDeferWindowPos(positions);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

void hideSplash(SplashPopup popup) {
    ShowWindow(toHwnd(popup), SW_HIDE);
}

void destroySplash(SplashPopup popup) {
    if (popup != nullptr)
        DestroyWindow(toHwnd(popup));
}

}  // namespace platform
