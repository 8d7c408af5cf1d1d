// Filling a bitmap from the screen, a window, a device context and an icon.
#include "PaintedWindow.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ColourAt;
using fixtures::PaintedWindow;

// Checks that the bitmap object can be filled from the live screen, from a window's own drawing,
// from a memory device context and from an icon, and that each refusal leaves it empty. Each test
// builds a known source and runs a table of cases against it. The sources are a topmost
// PaintedWindow drawn with Pattern, a 24-bit section in PatternDc, or an icon from
// MakeHalfTransparentIcon. Each case checks size, depth and pixels against the source's colour
// function. CountWrong maps every bitmap pixel back to source coordinates through an offset, and
// ExpectEmpty is the shared check for a failed load on a bitmap that already held a picture.
struct Display {
    int32_t width, height, bitDepth;
};

// Reads resolution and colour depth from a screen DC, which is released before returning; the
// tests use these as the expected size and depth when a capture runs to the display's edges or
// takes depth 0.
Display TheDisplay() {
    HDC screen = GetDC(nullptr);
    const Display display = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES),
                             GetDeviceCaps(screen, BITSPIXEL)};
    ReleaseDC(nullptr, screen);
    return display;
}

// Gives a fixed colour for each client-area coordinate, so any captured pixel can be checked by
// recomputing it; e.g. (10, 5) gives RGB(70, 55, 85).
COLORREF Pattern(int32_t x, int32_t y) { return RGB((x * 7) % 256, (y * 11) % 256, ((x + y) * 3 + 40) % 256); }

// Differences between the bitmap's pixels and the colour function at (x + dx, y + dy), over the
// given rectangle of the bitmap.
int CountWrong(新位图操作类& bitmap, RECT area, const ColourAt& colour, int32_t dx, int32_t dy) {
    // Counts every mismatch but reports only the first three, so one wrong offset does not flood
    // the log; the caller expects the count to be zero.
    int wrong = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            if (bitmap.GetPixel(x, y) != colour(x + dx, y + dy)) {
                if (wrong < 3)
                    ADD_FAILURE() << "at " << x << ", " << y << std::hex << ": " << bitmap.GetPixel(x, y)
                                  << " instead of " << colour(x + dx, y + dy);
                ++wrong;
            }
        }
    }
    return wrong;
}

// A failed load must drop the picture that was there: no width, no GDI handle, and a BMP image of
// the 14-byte file header alone.
void ExpectEmpty(新位图操作类& bitmap) {
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHandleWidth(), 0);
    EXPECT_EQ(bitmap.ToBmpBytes().size(), 14u);
}

TEST(BitmapCapture, CaptureScreenTakesTheDisplayFromThePointOn) {
    const Display display = TheDisplay();
    // A window of known pixels on top, its client area at (300, 200) on the screen.
    PaintedWindow marker(300, 200, 40, 30, WS_POPUP, Pattern, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    ASSERT_NE(marker.Get(), nullptr);
    // Width or height 0 takes the screen up to its right or bottom edge from (x, y), and depth 0
    // takes the display's depth; e.g. (290, 195, 60, 0, 24) yields 60 by display height - 195 at
    // 24 bits. Depth 15 and a start at the right edge must fail.
    const struct {
        int32_t x, y, width, height, bitDepth;
        bool captures;
        int32_t expectedWidth, expectedHeight, expectedDepth;
    } cases[] = {
        {0, 0, 0, 0, 0, true, display.width, display.height, display.bitDepth},
        {100, 50, 0, 0, 0, true, display.width - 100, display.height - 50, display.bitDepth},
        {290, 195, 60, 0, 24, true, 60, display.height - 195, 24},
        {300, 200, 40, 30, 32, true, 40, 30, 32},
        {0, 0, 0, 0, 15, false, 0, 0, 0},
        {display.width, 0, 0, 0, 0, false, 0, 0, 0},  // nothing is left to the right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "CaptureScreen(" << c.x << ", " << c.y << ", " << c.width << ", " << c.height
                                        << ", " << c.bitDepth << ")");
        新位图操作类 bitmap;
        // The 2 x 2 picture made first lets a refused capture show that it also clears what was
        // there.
        ASSERT_TRUE(bitmap.Create(2, 2, 24));
        ASSERT_EQ(bitmap.CaptureScreen(c.x, c.y, c.width, c.height, c.bitDepth), c.captures);
        if (!c.captures) {
            ExpectEmpty(bitmap);
            continue;
        }
        EXPECT_EQ(bitmap.GetWidth(), c.expectedWidth);
        EXPECT_EQ(bitmap.GetHeight(), c.expectedHeight);
        EXPECT_EQ(bitmap.GetBitDepth(), c.expectedDepth);
        EXPECT_EQ(bitmap.GetHandleBitDepth(), c.expectedDepth);
        // This is the marker's 40 x 30 client area in bitmap coordinates. With dx = x - 300,
        // bitmap pixel (300 - x, 200 - y) is checked against Pattern(0, 0); for the (290, 195)
        // case the rectangle is (10, 5) to (50, 35).
        const RECT marked = {300 - c.x, 200 - c.y, 340 - c.x, 230 - c.y};
        EXPECT_EQ(CountWrong(bitmap, marked, Pattern, c.x - 300, c.y - 200), 0);
    }
}

TEST(BitmapCapture, CaptureWindowCutsTheClientAreaOutOfWhatTheWindowDraws) {
    PaintedWindow window(200, 150, 120, 80, WS_OVERLAPPEDWINDOW, Pattern);
    ASSERT_NE(window.Get(), nullptr);
    // The client area must be exactly the requested 120 x 80, since the expected sizes in the
    // cases below derive from it.
    RECT client = {};
    GetClientRect(window.Get(), &client);
    ASSERT_EQ(client.right, 120);
    ASSERT_EQ(client.bottom, 80);
    // Width and height 0 run to the client area's edges from (x, y), so (30, 20) leaves 90 x 60;
    // depth 0 yields 24 bits here, not the display depth.
    const struct {
        const char* name;
        int32_t x, y, width, height, bitDepth;
        int32_t expectedWidth, expectedHeight, expectedDepth;
    } cases[] = {
        {"the whole client area", 0, 0, 0, 0, 0, 120, 80, 24},
        {"from a point to the edges", 30, 20, 0, 0, 0, 90, 60, 24},
        {"a rectangle", 5, 7, 10, 6, 32, 10, 6, 32},
        {"at 16 bits", 0, 0, 8, 8, 16, 8, 8, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        新位图操作类 bitmap;
        ASSERT_TRUE(bitmap.CaptureWindow(window.Get(), c.x, c.y, c.width, c.height, c.bitDepth));
        EXPECT_EQ(bitmap.GetWidth(), c.expectedWidth);
        EXPECT_EQ(bitmap.GetHeight(), c.expectedHeight);
        EXPECT_EQ(bitmap.GetBitDepth(), c.expectedDepth);
        // 16-bit pixels keep fewer bits per channel, so Pattern's colours are compared only at 24
        // and 32 bits.
        if (c.expectedDepth >= 24) {
            EXPECT_EQ(CountWrong(bitmap, {0, 0, c.expectedWidth, c.expectedHeight}, Pattern, c.x, c.y), 0);
        }
    }
}

TEST(BitmapCapture, CaptureWindowTakesACoveredWindowAsItDrawsItself) {
    PaintedWindow window(200, 150, 120, 80, WS_OVERLAPPEDWINDOW, Pattern);
    // A magenta topmost popup spanning (180, 140) to (280, 200) on screen, lying over the top-left
    // part of the window's client area.
    PaintedWindow cover(
        180, 140, 100, 60, WS_POPUP, [](int32_t, int32_t) { return RGB(250, 0, 250); },
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    ASSERT_NE(window.Get(), nullptr);
    ASSERT_NE(cover.Get(), nullptr);
    新位图操作类 screen;
    // A one-pixel screen grab inside both rectangles proves the cover really is on top, so a match
    // below cannot come from copying the screen.
    ASSERT_TRUE(screen.CaptureScreen(210, 160, 1, 1));
    ASSERT_EQ(screen.GetPixel(0, 0), RGB(250, 0, 250)) << "the cover must lie over the window";
    新位图操作类 bitmap;
    // The default arguments take the whole client area.
    ASSERT_TRUE(bitmap.CaptureWindow(window.Get(), 0, 0));
    EXPECT_EQ(CountWrong(bitmap, {0, 0, 120, 80}, Pattern, 0, 0), 0);
}

TEST(BitmapCapture, CaptureWindowRefusesWhatItCannotPrint) {
    PaintedWindow minimised(200, 150, 60, 40, WS_OVERLAPPEDWINDOW, Pattern);
    PaintedWindow hidden(200, 150, 60, 40, WS_OVERLAPPEDWINDOW, Pattern);
    PaintedWindow shown(200, 150, 60, 40, WS_OVERLAPPEDWINDOW, Pattern);
    ShowWindow(minimised.Get(), SW_MINIMIZE);
    ShowWindow(hidden.Get(), SW_HIDE);
    PaintedWindow::Settle();
    ASSERT_TRUE(IsIconic(minimised.Get()));
    // The handle is kept after its window is destroyed at the end of the block, so that case
    // passes a handle that no longer names a window.
    HWND gone = nullptr;
    {
        PaintedWindow destroyed(200, 150, 60, 40, WS_OVERLAPPEDWINDOW, Pattern);
        gone = destroyed.Get();
    }
    const struct {
        const char* name;
        HWND window;
        int32_t bitDepth;
    } cases[] = {
        {"minimised", minimised.Get(), 0}, {"hidden", hidden.Get(), 0},  {"destroyed", gone, 0},
        {"no window", nullptr, 0},         {"15 bits", shown.Get(), 15}, {"-24 bits", shown.Get(), -24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        新位图操作类 bitmap;
        // Each refusal must also empty the 3 x 3 picture made before it.
        ASSERT_TRUE(bitmap.Create(3, 3, 24));
        EXPECT_FALSE(bitmap.CaptureWindow(c.window, 0, 0, 0, 0, c.bitDepth));
        ExpectEmpty(bitmap);
    }
}

// A 24-bit section of the pattern, selected into a DC of its own.
class PatternDc {
public:
    // A positive height makes the section bottom-up, so picture row y sits at byte row height - 1
    // - y, with each pixel stored blue, green, red. Rows are padded to four bytes: width 9 gives
    // 27 bytes of pixels in a 28-byte stride.
    PatternDc(int32_t width, int32_t height) : dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        section_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        selection_.Select(dc_.Get(), section_.Get());
        const int32_t stride = ((width * 24 + 31) / 32) * 4;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* pixel = static_cast<uint8_t*>(bits) + stride * (height - 1 - y) + 3 * x;
                const COLORREF c = Pattern(x, y);
                pixel[0] = GetBValue(c);
                pixel[1] = GetGValue(c);
                pixel[2] = GetRValue(c);
            }
        }
    }
    HDC Get() const { return dc_.Get(); }

private:
    // Declared in this order so that destruction runs in reverse: selection_ is released first,
    // then the section, then the DC.
    MemoryDcHandle dc_;
    GdiObjectHandle section_;
    SelectionHandle selection_;
};

TEST(BitmapCapture, LoadFromDcCopiesTheRectangleAtTheDepthAsked) {
    PatternDc source(9, 7);
    // A DC source must be given an explicit depth, so 0 and 15 are refused, as are empty or
    // inverted rectangles and a null DC. For {2, 1, 6, 5} the result is 4 x 4, and its pixel (0,
    // 0) is checked against Pattern(2, 1).
    const struct {
        const char* name;
        HDC dc;
        RECT rect;
        int32_t bitDepth;
        bool loads;
    } cases[] = {
        {"the whole picture", source.Get(), {0, 0, 9, 7}, 24, true},
        {"a rectangle inside", source.Get(), {2, 1, 6, 5}, 32, true},
        {"at 8 bits", source.Get(), {0, 0, 9, 7}, 8, true},
        {"depth 0", source.Get(), {0, 0, 9, 7}, 0, false},
        {"depth 15", source.Get(), {0, 0, 9, 7}, 15, false},
        {"an empty rectangle", source.Get(), {3, 3, 3, 3}, 24, false},
        {"an upside-down rectangle", source.Get(), {5, 5, 2, 2}, 24, false},
        {"no DC", nullptr, {0, 0, 9, 7}, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        新位图操作类 bitmap;
        ASSERT_TRUE(bitmap.Create(3, 3, 24));
        ASSERT_EQ(bitmap.LoadFromDc(c.dc, c.rect, c.bitDepth), c.loads);
        if (!c.loads) {
            ExpectEmpty(bitmap);
            continue;
        }
        const int32_t width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
        EXPECT_EQ(bitmap.GetWidth(), width);
        EXPECT_EQ(bitmap.GetHeight(), height);
        EXPECT_EQ(bitmap.GetBitDepth(), c.bitDepth);
        // Pixels are compared only at 24 and 32 bits; the 8-bit case checks size and depth alone.
        if (c.bitDepth >= 24) {
            EXPECT_EQ(CountWrong(bitmap, {0, 0, width, height}, Pattern, c.rect.left, c.rect.top), 0);
        }
    }
}

// The colour of the icon's opaque block; transparent pixels must come back white, not this.
const COLORREF kIconColour = RGB(200, 30, 40);

// Opaque where x < 16 and y >= 8 of 32 x 32: the rest is transparent.
bool Opaque32(int32_t x, int32_t y) { return x < 16 && y >= 8; }

// Builds a 32 x 32 icon from a top-down 24-bit colour section and a monochrome AND mask whose set
// bits mark transparent pixels. Rows are 96 bytes, exactly 32 pixels of three bytes each, so there
// is no padding. In the mask, the highest bit of each byte is its leftmost pixel: x = 9 in row 0
// sets 0x40 in byte 1. Returns null if the section cannot be made; the caller destroys the icon.
HICON MakeHalfTransparentIcon() {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, 32, -32, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    GdiObjectHandle colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (colour.Get() == nullptr) return nullptr;
    uint8_t mask[32 * 4] = {};  // 1 bit a pixel, rows of 4 bytes, top row first
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            uint8_t* pixel = static_cast<uint8_t*>(bits) + 96 * y + 3 * x;
            const COLORREF c =
                Opaque32(x, y) ? kIconColour : RGB(0, 0, 0);  // black under the mask shows what is behind
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
            if (!Opaque32(x, y)) mask[4 * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    GdiObjectHandle maskBitmap(CreateBitmap(32, 32, 1, 1, mask));
    // TRUE marks an icon rather than a cursor. CreateIconIndirect copies both bitmaps, so the two
    // handles can be released on return.
    ICONINFO icon = {TRUE, 0, 0, static_cast<HBITMAP>(maskBitmap.Get()), static_cast<HBITMAP>(colour.Get())};
    return CreateIconIndirect(&icon);
}

TEST(BitmapCapture, LoadFromIconPutsWhiteUnderTheTransparentParts) {
    HICON icon = MakeHalfTransparentIcon();
    ASSERT_NE(icon, nullptr);
    // The expected colour comes from the 32 x 32 mask by scaling each target coordinate back. At
    // 64 x 32, x = 31 maps to 31 * 32 / 64 = 15, which is opaque from y = 8 down, while x = 32
    // maps to 16, which is transparent.
    const struct {
        const char* name;
        int32_t width, height, bitDepth;
        bool defaults;
    } cases[] = {
        {"the defaults", 32, 32, 32, true},
        {"16 x 16 at 24 bits", 16, 16, 24, false},
        {"64 x 32", 64, 32, 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        新位图操作类 bitmap;
        // The default arguments must give 32 x 32 at 32 bits.
        ASSERT_TRUE(c.defaults ? bitmap.LoadFromIcon(icon) : bitmap.LoadFromIcon(icon, c.width, c.height, c.bitDepth));
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        EXPECT_EQ(bitmap.GetBitDepth(), c.bitDepth);
        int wrong = 0;
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const bool opaque = Opaque32(x * 32 / c.width, y * 32 / c.height);
                wrong += bitmap.GetPixel(x, y) != (opaque ? kIconColour : RGB(255, 255, 255)) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // Depth 0 is refused here as for DCs, and a width of 0 does not fall back to a default size.
    const struct {
        const char* name;
        HICON icon;
        int32_t width, height, bitDepth;
    } refusals[] = {
        {"no icon", nullptr, 32, 32, 32},
        {"depth 0", icon, 32, 32, 0},
        {"depth 15", icon, 32, 32, 15},
        {"no width", icon, 0, 32, 32},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        新位图操作类 bitmap;
        ASSERT_TRUE(bitmap.Create(3, 3, 24));
        EXPECT_FALSE(bitmap.LoadFromIcon(r.icon, r.width, r.height, r.bitDepth));
        ExpectEmpty(bitmap);
    }
    DestroyIcon(icon);
}

}  // namespace
