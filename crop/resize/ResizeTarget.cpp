/*
 * Turns the page's resize settings into the sides a picture is brought to, deriving the other side
 * in proportional mode with saturation. It also checks whether a 24-bit picture of given sides
 * fits a BMP file image.
 */
#include "crop/resize/ResizeTarget.h"

#include <cmath>

bool NeedsSourceSize(const ResizeSettings& settings) {
    return settings.proportional && (settings.byWidth || settings.byHeight);
}

int32_t TruncateSide(double value) {
    if (!std::isfinite(value)) return 0;
    // Values at or beyond the int32 range would overflow the cast; 3e9, for example, gives
    // INT32_MAX.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);  // conversion truncates toward zero
}

ResizeTarget ComputeResizeTarget(const ResizeSettings& settings, int32_t sourceWidth, int32_t sourceHeight) {
    ResizeTarget target;
    if (!settings.proportional) {
        target.width = settings.width;
        target.height = settings.height;
    } else if (settings.byWidth) {
        target.width = settings.width;
        // Typed width 800 on a 4000 x 3000 source gives 800 x 3000 / 4000 = 600. A zero source
        // width gives infinity, or NaN if the height is zero too, and either becomes 0.
        target.height = TruncateSide(static_cast<double>(settings.width) * sourceHeight / sourceWidth);
    } else if (settings.byHeight) {
        target.height = settings.height;
        target.width = TruncateSide(static_cast<double>(settings.height) * sourceWidth / sourceHeight);
    } else {
        target.resample = false;
    }
    return target;
}

bool Bmp24Fits(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return false;
    const int64_t bitsPerRow = static_cast<int64_t>(width) * 24;
    if (bitsPerRow > INT32_MAX - 31) return false;
    // Rows are padded to 4 bytes: width 3 gives 72 bits, (72 + 31) >> 5 = 3 dwords, so 12 bytes.
    const int64_t rowBytes = ((bitsPerRow + 31) >> 5) << 2;
    // 40 is the info header's size; the product stays well inside int64, since rowBytes and height
    // are both below 2^31.
    return 40 + rowBytes * height <= INT32_MAX;
}
