/*
 * Draws a SpritePicture, placed by position, drawn size and clockwise turn, into a rectangle of
 * 32-bit pixels, and packs such pixels into a BMP file image. Quarter turns are scaled through
 * SpritePicture::ScaleWindow into a scratch window that is then copied turned. Other angles sample
 * each output pixel with SampleAt from a mipmap level chosen by the shrink. RenderPlacedPicture
 * fills the background, draws, and passes the pixels to BmpFileOfPixels.
 */
#include "crop/view/PlacedPicture.h"

#include "imaging/BitmapByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Premultiplied source over destination; an opaque source replaces it.
inline uint32_t Over(uint32_t source, uint32_t target) {
    const uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    // Fully transparent black changes nothing, so it skips the arithmetic.
    if (alpha == 0 && (source & 0xFFFFFF) == 0) return target;
    // Each channel is the source plus the target scaled by 255 - alpha, rounded and capped at 255.
    // For example, at alpha 128 a target channel of 200 adds (200 * 127 + 127) / 255 = 100.
    const uint32_t keep = 255 - alpha;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t t = (target >> shift) & 0xFF;
        result |= std::min<uint32_t>(255, s + (t * keep + 127) / 255) << shift;
    }
    return result;
}

}  // namespace

void DrawPlacedPicture(const SpritePicture& picture, const PicturePlace& place, const RECT& area, uint32_t* pixels,
                       ptrdiff_t rowStride, std::vector<uint32_t>& scratch) {
    if (picture.Empty() || place.drawnWidth <= 0 || place.drawnHeight <= 0) return;
    // The drawn picture's place, in 64 bits: a far position plus a large size must not wrap.
    const int64_t x = static_cast<int64_t>(std::trunc(place.x));
    const int64_t y = static_cast<int64_t>(std::trunc(place.y));
    const int64_t w = place.drawnWidth, h = place.drawnHeight;
    // Clipping example: x = -10 and w = 50 over an area from 0 to 100 give left 0 and right 40,
    // and below that u0 = 10 and u1 = 50.
    const int64_t left = std::max<int64_t>(x, area.left), right = std::min<int64_t>(x + w, area.right);
    const int64_t top = std::max<int64_t>(y, area.top), bottom = std::min<int64_t>(y + h, area.bottom);
    if (left >= right || top >= bottom) return;
    // The visible part in the drawn picture's own coordinates.
    const int64_t u0 = left - x, u1 = right - x, v0 = top - y, v1 = bottom - y;
    const int count = static_cast<int>(right - left);
    // pixels holds only the area, so positions are offset by the area's top-left corner.
    uint32_t* firstRow = pixels + (top - area.top) * rowStride + (left - area.left);

    if (place.angle % 90 != 0) {
        // Any other angle: each pixel's centre is turned back into the picture and sampled there.
        const double turn = place.angle * 3.14159265358979323846 / 180.0;
        const double c = std::cos(turn), s = std::sin(turn);
        int rotatedWidth = 0, rotatedHeight = 0;
        TurnedSides(picture.Width(), picture.Height(), place.angle, rotatedWidth, rotatedHeight);
        // These ratios map drawn pixels to pixels of the turned box at natural size. The smaller
        // ratio picks the level, so neither axis reads coarser than its output.
        const double toRotatedX = static_cast<double>(rotatedWidth) / w;
        const double toRotatedY = static_cast<double>(rotatedHeight) / h;
        const int level = picture.LevelForShrink(std::min(toRotatedX, toRotatedY));
        const double halfRw = rotatedWidth / 2.0, halfRh = rotatedHeight / 2.0;
        const double halfW = picture.Width() / 2.0, halfH = picture.Height() / 2.0;
        for (int64_t v = v0; v < v1; ++v) {
            uint32_t* to = firstRow + (v - v0) * rowStride;
            const double dy = (v + 0.5) * toRotatedY - halfRh;
            for (int i = 0; i < count; ++i) {
                const double dx = (u0 + i + 0.5) * toRotatedX - halfRw;
                // Inverse rotation about the centre: the offset from the turned box's centre is
                // turned back by the angle and moved to the picture's centre.
                to[i] = Over(picture.SampleAt(dx * c + dy * s + halfW, -dx * s + dy * c + halfH, level), to[i]);
            }
        }
        return;
    }

    // A quarter turn: the picture is scaled in its own orientation to the window that the
    // visible part turns into, then that window is copied turned. Rotation and scaling commute,
    // as each axis is resampled on its own.
    const int quarter = place.angle / 90;
    const bool swapped = quarter % 2 == 1;
    const int64_t scaledWidth = swapped ? h : w, scaledHeight = swapped ? w : h;
    int64_t a0 = u0, a1 = u1, b0 = v0, b1 = v1;
    switch (quarter) {
    case 1:  // turned (c, r) = picture (r, height - 1 - c)
        // The visible columns become rows of the unturned scaled picture, counted from its bottom.
        // For example, scaledHeight 100 with u in [10, 40) reads picture rows [60, 90).
        a0 = v0, a1 = v1, b0 = scaledHeight - u1, b1 = scaledHeight - u0;
        break;
    case 2:
        a0 = scaledWidth - u1, a1 = scaledWidth - u0, b0 = scaledHeight - v1, b1 = scaledHeight - v0;
        break;
    case 3:  // turned (c, r) = picture (width - 1 - r, c)
        a0 = scaledWidth - v1, a1 = scaledWidth - v0, b0 = u0, b1 = u1;
        break;
    }
    const int windowWidth = static_cast<int>(a1 - a0), windowHeight = static_cast<int>(b1 - b0);
    // The scratch buffer is reused across calls and resized to the window's pixel count.
    scratch.resize(size_t(windowWidth) * size_t(windowHeight));
    uint32_t* window = scratch.data();
    picture.ScaleWindow(scaledWidth, scaledHeight, a0, b0, windowWidth, windowHeight,
                               reinterpret_cast<uint8_t*>(window), ptrdiff_t(windowWidth) * 4);
    const bool opaque = picture.Opaque();
    for (int64_t v = v0; v < v1; ++v) {
        const int64_t row = v - v0;
        const uint32_t* from = window;
        ptrdiff_t step = 1;
        switch (quarter) {
        case 0:
            from = window + row * windowWidth;
            step = 1;
            break;
        case 1:
            // Output row r is window column r, read from the bottom row upward, so each pixel
            // steps back one window row.
            from = window + ptrdiff_t(windowHeight - 1) * windowWidth + row;
            step = -windowWidth;
            break;
        case 2:
            from = window + (windowHeight - 1 - row) * windowWidth + (windowWidth - 1);
            step = -1;
            break;
        case 3:
            from = window + (windowWidth - 1 - row);
            step = windowWidth;
            break;
        }
        uint32_t* to = firstRow + row * rowStride;
        // Opaque pictures are copied without blending, and an unturned row is a single memcpy.
        if (opaque && step == 1) {
            std::memcpy(to, from, size_t(count) * 4);
        } else if (opaque) {
            for (int i = 0; i < count; ++i) to[i] = from[i * step];
        } else {
            for (int i = 0; i < count; ++i) to[i] = Over(from[i * step], to[i]);
        }
    }
}

std::string BmpFileOfPixels(const uint32_t* pixels, uint32_t w, uint32_t h) {
    // The limit keeps the 54 header bytes plus 4 bytes a pixel within 32 bits, the width of the
    // file size that PutHeaders is given.
    if (w == 0 || h == 0 || uint64_t{w} * h > (std::numeric_limits<uint32_t>::max() - 54) / 4) return {};
    const uint32_t imageBytes = w * h * 4;
    std::string bmp;
    try {
        bmp.assign(54 + size_t{imageBytes}, '\0');
    } catch (const std::bad_alloc&) {
        return {};
    }
    bitmap_bytes::PutHeaders(reinterpret_cast<uint8_t*>(&bmp[0]), imageBytes + 54, static_cast<int32_t>(w),
                             static_cast<int32_t>(h), 32, imageBytes);
    for (uint32_t y = 0; y < h; ++y) {
        // BMP rows run bottom-up, so file row y takes pixel row h - 1 - y, and each pixel's top
        // byte is cleared.
        const uint32_t* from = pixels + size_t{h - 1 - y} * w;
        char* to = &bmp[54 + size_t{y} * w * 4];
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t pixel = from[x] & 0x00FFFFFF;
            std::memcpy(to + size_t{x} * 4, &pixel, 4);
        }
    }
    return bmp;
}

std::string RenderPlacedPicture(const SpritePicture& picture, const PicturePlace& place, const RECT& area,
                                COLORREF background) {
    if (area.right <= area.left || area.bottom <= area.top) return {};
    const uint32_t w = static_cast<uint32_t>(area.right - area.left), h = static_cast<uint32_t>(area.bottom - area.top);
    std::vector<uint32_t> pixels, scratch;
    try {
        // COLORREF keeps red in its low byte, so it is rearranged to 0x00RRGGBB. The catch also
        // covers the scratch buffer growing inside DrawPlacedPicture.
        pixels.assign(size_t{w} * h, (uint32_t{GetRValue(background)} << 16) | (uint32_t{GetGValue(background)} << 8) |
                                         GetBValue(background));
        DrawPlacedPicture(picture, place, area, pixels.data(), w, scratch);
    } catch (const std::bad_alloc&) {
        return {};
    }
    return BmpFileOfPixels(pixels.data(), w, h);
}
