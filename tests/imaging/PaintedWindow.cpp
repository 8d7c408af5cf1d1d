/*
 * Opens a real top-level window and fills its client area pixel by pixel from a colour function,
 * so known pixels can be read back from the screen or a device context. The constructor registers
 * the window class once and creates the window with itself as the creation parameter. It then
 * shows the window without activating it and pumps messages until the first paint has run. The
 * window procedure finds the object again through the window's user data and hands WM_PAINT and
 * WM_PRINTCLIENT to Paint. The destructor destroys the window and pumps messages once more.
 */
#include "PaintedWindow.h"

#include <vector>

namespace fixtures {

namespace {

constexpr char kClassName[] = "QuillmereBitmapTestWindow";

void RegisterOnce(WNDPROC procedure) {
    // The function-local static runs the lambda only on the first call, so the class is registered
    // with the procedure that first call passes; later calls only touch the flag.
    static const bool registered = [procedure] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

PaintedWindow::PaintedWindow(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight, DWORD style,
                             ColourAt colour, DWORD exStyle)
    : colour_(std::move(colour)), clientWidth_(clientWidth), clientHeight_(clientHeight) {
    RegisterOnce(&PaintedWindow::Procedure);
    // Starts from the wanted client rectangle and lets AdjustWindowRectEx grow it by the frame
    // this style and extended style add, so the client area comes out at exactly clientWidth by
    // clientHeight.
    RECT frame = {x, y, x + clientWidth, y + clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // this travels as lpCreateParams; Procedure stores it at WM_NCCREATE, so Paint can be reached
    // from the first client messages on.
    window_ =
        CreateWindowExA(exStyle, kClassName, "bitmap test", style, frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    // A failed creation leaves window_ null, and the destructor then skips DestroyWindow.
    if (window_ == nullptr) return;
    // SW_SHOWNOACTIVATE shows the window without taking activation, and UpdateWindow sends the
    // first WM_PAINT at once instead of leaving it queued.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    Settle();
}

PaintedWindow::~PaintedWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    Settle();
}

// Dispatches every queued message, sleeps 20 ms and repeats three times, giving late paints a
// chance to run; GdiFlush then makes batched GDI drawing finish before pixels are read.
void PaintedWindow::Settle() {
    MSG message;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(20);
    }
    GdiFlush();
}

LRESULT CALLBACK PaintedWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no user data, so self is null and they only
    // reach DefWindowProcA.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const auto* self = reinterpret_cast<const PaintedWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (self != nullptr) self->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    // WM_PRINTCLIENT brings its own device context in wParam, so printing draws the same picture
    // without BeginPaint.
    case WM_PRINTCLIENT:
        if (self != nullptr) self->Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_NCDESTROY:
        // Cleared so that any message after this one finds null rather than a pointer to an object
        // being torn down.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PaintedWindow::Paint(HDC dc) const {
    // One top-down 32-bit picture of the whole client area, written by hand.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = clientWidth_;
    // A negative height marks the rows as top-down, so row y of the vector is row y of the window.
    info.bmiHeader.biHeight = -clientHeight_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes a pixel, stored as blue, green, red and an unused zero byte: a 100 by 50 client
    // needs 20000 bytes.
    std::vector<uint8_t> rows(static_cast<size_t>(clientWidth_) * clientHeight_ * 4);
    for (int32_t y = 0; y < clientHeight_; ++y) {
        for (int32_t x = 0; x < clientWidth_; ++x) {
            const COLORREF c = colour_(x, y);
            uint8_t* pixel = &rows[4 * (static_cast<size_t>(y) * clientWidth_ + x)];
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
            pixel[3] = 0;
        }
    }
    SetDIBitsToDevice(dc, 0, 0, clientWidth_, clientHeight_, 0, 0, 0, clientHeight_, rows.data(), &info,
                      DIB_RGB_COLORS);
}

}  // namespace fixtures
