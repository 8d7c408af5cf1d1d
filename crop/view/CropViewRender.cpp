// The crop view's drawing: background, then each visible sprite drawn as a placed picture
// (crop/view/PlacedPicture.h) into the rectangle asked for; and the BMP file image of a rectangle.
#include "crop/view/CropView.h"

#include "crop/view/CropViewSprite.h"
#include "crop/view/PlacedPicture.h"

#include <algorithm>

namespace {

// COLORREF keeps red in its low byte while the pixel wants it high, so the bytes are swapped:
// RGB(255, 0, 0) becomes 0xFF0000.
uint32_t PixelOf(COLORREF color) {
    return (uint32_t{GetRValue(color)} << 16) | (uint32_t{GetGValue(color)} << 8) | GetBValue(color);
}

}  // namespace

void CropView::Render(const RECT& area, COLORREF background, uint32_t* pixels, ptrdiff_t rowStride) const {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    // The whole COLORREF is compared, so only exactly kNoColor selects the view's background.
    const uint32_t fill = PixelOf(background == kNoColor ? background_ : background);
    for (int y = 0; y < height; ++y) std::fill_n(pixels + y * rowStride, width, fill);
    // List order: later sprites cover earlier ones, and hidden ones or those without a drawn
    // picture are skipped.
    for (const auto& sprite : sprites_) {
        if (sprite->visible && sprite->drawn) DrawSprite(*sprite, area, pixels, rowStride);
    }
}

void CropView::DrawSprite(const Sprite& sprite, const RECT& area, uint32_t* pixels, ptrdiff_t rowStride) const {
    PicturePlace place;
    place.x = sprite.x;
    place.y = sprite.y;
    place.drawnWidth = sprite.drawnWidth;
    place.drawnHeight = sprite.drawnHeight;
    place.angle = sprite.angle;
    // scratch_ is mutable, so even a const render reuses one resampling buffer across draws.
    DrawPlacedPicture(sprite.picture, place, area, pixels, rowStride, scratch_);
}

std::string CropView::RenderRegion(int left, int top, int width, int height, COLORREF background) const {
    RECT client;
    GetClientRect(hwnd_, &client);
    // The bounds are computed in int64 so that left + width cannot overflow, as with left
    // INT32_MAX and width 10.
    const int64_t l = std::max<int64_t>(left, client.left), t = std::max<int64_t>(top, client.top);
    const int64_t r = std::min<int64_t>(int64_t{left} + width, client.right);
    const int64_t b = std::min<int64_t>(int64_t{top} + height, client.bottom);
    // A width or height of 0 or less, or a rectangle wholly outside the client area, gives empty
    // text.
    if (l >= r || t >= b) return {};
    const RECT area = {static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    const uint32_t w = static_cast<uint32_t>(r - l), h = static_cast<uint32_t>(b - t);
    std::vector<uint32_t> pixels(size_t{w} * h);
    // Packed rows of w pixels; the area keeps client coordinates, so the sprites land where the
    // view shows them.
    Render(area, background, pixels.data(), w);

    return BmpFileOfPixels(pixels.data(), w, h);
}
