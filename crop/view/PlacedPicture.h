#pragma once
// A picture placed as the crop view places a sprite (a position, a drawn size, a clockwise turn),
// drawn into a rectangle of view pixels. The view paints and renders its sprites through it, and
// the batch crop renders a placed picture through it without any view, so a batch crop holds what
// the view would show after the same placement.
//
// The picture may be the one the view holds or a smaller decode of the same photo: the drawing
// resamples from whatever resolution it is given to the drawn size, so a picture decoded at an
// eighth is drawn where and as large as the full one would be.
//
// Pure drawing: no window; any thread, one scratch buffer per thread.
#include "crop/view/SpritePicture.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct PicturePlace {
    double x = 0;  // the drawn picture's top-left corner in view pixels, truncated toward zero
    double y = 0;
    int drawnWidth = 0;  // the turned picture's drawn size; nothing is drawn when a side is 0 or less
    int drawnHeight = 0;
    int angle = 0;  // clockwise degrees, 0 to 359
};

// The box that holds a width x height picture turned by angle degrees (0 to 359): for quarter turns
// its sides swap or stay.
inline void TurnedSides(int width, int height, int angle, int& turnedWidth, int& turnedHeight) {
    if (angle % 180 == 0) {
        turnedWidth = width;
        turnedHeight = height;
    } else if (angle % 90 == 0) {
        turnedWidth = height;
        turnedHeight = width;
    } else {
        const double turn = angle * 3.14159265358979323846 / 180.0;
        const double c = std::fabs(std::cos(turn)), s = std::fabs(std::sin(turn));
        turnedWidth = static_cast<int>(std::lround(width * c + height * s));
        turnedHeight = static_cast<int>(std::lround(width * s + height * c));
    }
}

// Draws the placed picture over pixels (0x..RRGGBB, rowStride pixels a row) that hold the area of
// the view, the first row the area's top. scratch is reused between calls.
void DrawPlacedPicture(const SpritePicture& picture, const PicturePlace& place, const RECT& area, uint32_t* pixels,
                       ptrdiff_t rowStride, std::vector<uint32_t>& scratch);

// The area of the view filled with the background (a COLORREF) and the placed picture drawn over
// it, as a BMP file image of 32 bits, rows bottom-up, top bytes 0 (what CropView::RenderRegion
// gives); empty for an area without pixels or without memory.
std::string RenderPlacedPicture(const SpritePicture& picture, const PicturePlace& place, const RECT& area,
                                COLORREF background);

// 32-bit pixels 0x..RRGGBB, top row first, as that BMP file image.
std::string BmpFileOfPixels(const uint32_t* pixels, uint32_t width, uint32_t height);
