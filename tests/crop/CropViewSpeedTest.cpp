// A 24-megapixel photo in the crop view, through the real window: shown after the click, dragged
// at every zoom and quarter turn, and costing its picture and levels but nothing that grows with
// the zoom. How fast it loads and repaints is the benchmark's (bench/cropview): the times here are
// only safety nets far above what any machine takes, so a hang or a runaway fails the test but a
// busy machine never does.
#include "CropViewFixture.h"
#include "TestJpeg.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>

namespace {
using croptest::CropViewTest;
using croptest::JpegBytes;
using croptest::Pump;

double NowMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The process's commit charge (Wine keeps PrivateUsage at 0).
double CommittedMb() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage / (1024.0 * 1024.0);
}

// Gradients, edges and noise, compressed as a camera's photo would be.
std::string PhotoJpeg(int width, int height) {
    return JpegBytes(
        width, height,
        [width](int y, unsigned char* rgb) {
            uint32_t noise = 2654435761u * static_cast<uint32_t>(y + 1);
            for (int x = 0; x < width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = static_cast<int>(noise >> 28) - 8;
                const bool edge = ((x / 211) + (y / 157)) % 2 == 0;
                const int r =
                    128 + static_cast<int>(90 * std::sin(x / 97.0) * std::cos(y / 71.0)) + n + (edge ? 20 : -20);
                const int g = 128 + static_cast<int>(80 * std::sin(x / 190.0 + y / 80.0)) + n;
                const int b = 128 + static_cast<int>(70 * std::cos(y / 55.0 - x / 300.0)) - n;
                rgb[3 * x] = static_cast<unsigned char>(std::clamp(r, 0, 255));
                rgb[3 * x + 1] = static_cast<unsigned char>(std::clamp(g, 0, 255));
                rgb[3 * x + 2] = static_cast<unsigned char>(std::clamp(b, 0, 255));
            }
        },
        92);
}

class CropViewSpeedTest : public CropViewTest {
protected:
    // Repaints of a drag along a circle, each a mouse move and the paint it causes, sorted.
    std::vector<double> DragRepaints(int steps) {
        SendMessageA(ViewWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(158, 186));
        std::vector<double> times;
        for (int i = 1; i <= steps; ++i) {
            const double turn = 6.283185307179586 * i / steps;
            const int x = 158 + static_cast<int>(std::lround(100 * std::sin(turn)));
            const int y = 186 + static_cast<int>(std::lround(100 * (1 - std::cos(turn))));
            const double start = NowMs();
            SendMessageA(ViewWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
            UpdateWindow(ViewWindow());
            times.push_back(NowMs() - start);
        }
        SendMessageA(ViewWindow(), WM_LBUTTONUP, 0, MAKELPARAM(158, 186));
        std::sort(times.begin(), times.end());
        return times;
    }
};

TEST_F(CropViewSpeedTest, A24MegapixelPhotoCostsOnlyItsLevelsAtEveryZoomAndTurn) {
    constexpr int kWidth = 6000, kHeight = 4000;
    const std::string path = PictureFile("photo.jpg", PhotoJpeg(kWidth, kHeight));
    ShowWindow(window->Handle(), SW_SHOW);
    UpdateWindow(window->Handle());
    const double before = CommittedMb();

    const double start = NowMs();
    ClickNewRow(path);
    UpdateWindow(ViewWindow());
    const double loadMs = NowMs() - start;
    ASSERT_EQ(SpriteNow().pictureWidth, kWidth);
    // The benchmark's figures are about 0.5 s for the load and 1 ms a repaint.
    EXPECT_LT(loadMs, 60000.0);

    const double pictureMb = 4.0 * kWidth * kHeight / (1024.0 * 1024.0);
    const double shown = CommittedMb();
    // The picture, its levels (a third more) and little else; the file's bytes are gone.
    EXPECT_LT(shown - before, pictureMb * 4 / 3 + 16) << "committed " << before << " MB before, " << shown << " after";

    struct Case {
        int zoom, angle;
    };
    const Case cases[] = {{100, 0}, {250, 0}, {1000, 0}, {2000, 0}, {250, 90}, {2000, 90}, {1000, 180}, {100, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " at " + std::to_string(c.angle));
        window->Crop().ResetZoom();
        while (State().zoomPermille < c.zoom) window->Crop().ZoomIn();
        while (State().zoomPermille > c.zoom) window->Crop().ZoomOut();
        while (SpriteNow().angle != c.angle) window->Crop().RotateQuarterTurn();
        View().MoveSprite(Sprite(), 158 - SpriteNow().drawnWidth / 2, 186 - SpriteNow().drawnHeight / 2);
        DragRepaints(10);
        const std::vector<double> times = DragRepaints(60);
        EXPECT_LT(times.back(), 10000.0);
    }
    EXPECT_LT(CommittedMb() - shown, 8.0) << "zooming and dragging must not make a drawn picture";
    Pump();
}

}  // namespace
