#include "imaging/decode/Orientation.h"

#include <cstring>
#include <new>
#include <utility>

namespace imaging {
namespace {

int Normal(int orientation) { return orientation >= 1 && orientation <= 8 ? orientation : 1; }

// The stored column and row as affine functions of the upright x and y:
// column = column0 + x * columnPerX + y * columnPerY, and likewise for the row.
struct Axes {
    int64_t column0, columnPerX, columnPerY;
    int64_t row0, rowPerX, rowPerY;
};

Axes AxesOf(int orientation, uint32_t uprightWidth, uint32_t uprightHeight) {
    const int64_t right = int64_t{uprightWidth} - 1, bottom = int64_t{uprightHeight} - 1;
    switch (Normal(orientation)) {
    case 2:
        return {right, -1, 0, 0, 0, 1};
    case 3:
        return {right, -1, 0, bottom, 0, -1};
    case 4:
        return {0, 1, 0, bottom, 0, -1};
    case 5:
        return {0, 0, 1, 0, 1, 0};
    case 6:
        return {0, 0, 1, right, -1, 0};
    case 7:
        return {bottom, 0, -1, right, -1, 0};
    case 8:
        return {bottom, 0, -1, 0, 1, 0};
    default:
        return {0, 1, 0, 0, 0, 1};
    }
}

DecodedPicture Failed(DecodedPicture picture, DecodeStatus status) {
    picture.status = status;
    picture.width = picture.height = 0;
    std::vector<uint8_t>().swap(picture.bgra);
    return picture;
}

}  // namespace

PictureSize UprightSize(uint32_t storedWidth, uint32_t storedHeight, int orientation) {
    if (Normal(orientation) >= 5) return {storedHeight, storedWidth};
    return {storedWidth, storedHeight};
}

StoredPixel StoredPixelAt(uint32_t x, uint32_t y, uint32_t uprightWidth, uint32_t uprightHeight, int orientation) {
    const Axes a = AxesOf(orientation, uprightWidth, uprightHeight);
    return {static_cast<uint32_t>(a.column0 + x * a.columnPerX + y * a.columnPerY),
            static_cast<uint32_t>(a.row0 + x * a.rowPerX + y * a.rowPerY)};
}

DecodedPicture OrientUpright(DecodedPicture stored, int orientation) {
    if (stored.status != DecodeStatus::Ok) return stored;
    const uint64_t pixels = uint64_t{stored.width} * stored.height;
    if (pixels > stored.bgra.max_size() / 4 || stored.bgra.size() != pixels * 4)
        return Failed(std::move(stored), DecodeStatus::Corrupt);
    if (Normal(orientation) == 1) return stored;

    std::vector<uint8_t> upright;
    try {
        upright.resize(stored.bgra.size());
    } catch (const std::bad_alloc&) {
        return Failed(std::move(stored), DecodeStatus::TooLarge);
    }
    const PictureSize size = UprightSize(stored.width, stored.height, orientation);
    const Axes a = AxesOf(orientation, size.width, size.height);
    // The map of StoredPixelAt as pixel indices into the stored rows, stepped along each row.
    const int64_t stride = stored.width;
    const int64_t perX = a.columnPerX + a.rowPerX * stride, perY = a.columnPerY + a.rowPerY * stride;
    const int64_t first = a.column0 + a.row0 * stride;
    const uint8_t* from = stored.bgra.data();
    uint8_t* to = upright.data();
    for (uint32_t y = 0; y < size.height; ++y) {
        int64_t index = first + y * perY;
        for (uint32_t x = 0; x < size.width; ++x, index += perX, to += 4)
            std::memcpy(to, from + static_cast<size_t>(index) * 4, 4);
    }
    stored.width = size.width;
    stored.height = size.height;
    stored.bgra = std::move(upright);
    return stored;
}

}  // namespace imaging
