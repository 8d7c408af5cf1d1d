#include "crop/resize/DirectResize.h"

#include "crop/resize/OverWhite.h"
#include "crop/resize/ResizeTarget.h"
#include "imaging/BitmapByteOrder.h"
#include "imaging/decode/PictureDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// ScaleNearest's mapping from 1-based target positions to 1-based source positions: the ratio
// in thousandths is truncated once, and a position below 1 is raised to 1.
int64_t NearestSource(int64_t target, int64_t ratio) { return std::max<int64_t>(1, target * ratio / 1000); }

}  // namespace

ResizedPixels ResizeToPixels(const std::string& fileBytes, int32_t width, int32_t height) {
    ResizedPixels resized;
    if (width < 1 || height < 1) {
        resized.status = ResizeStatus::TargetTooSmall;
        return resized;
    }
    if (!Bmp24Fits(width, height)) {
        resized.status = ResizeStatus::TargetTooLarge;
        return resized;
    }
    // Only the rows the mapping samples are kept: for a camera picture shrunk to 365 rows, some
    // 6 MB instead of the whole 48 MB.
    int64_t ry = 0;
    const imaging::RowPicker pick = [height, &ry](uint32_t, uint32_t sourceHeight) {
        ry = static_cast<int64_t>(sourceHeight) * 1000 / height;
        std::vector<uint32_t> rows;
        for (int64_t y = 1; y <= height; ++y) {
            const uint32_t row = static_cast<uint32_t>(NearestSource(y, ry) - 1);
            if (rows.empty() || rows.back() != row) rows.push_back(row);
        }
        return rows;
    };
    const imaging::PickedRows picture =
        imaging::DecodePickedRows(reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size(), pick);
    if (picture.status != imaging::DecodeStatus::Ok) return resized;  // Undecodable

    const int64_t rx = static_cast<int64_t>(picture.width) * 1000 / width;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<size_t> columnOffsets;
    try {
        columnOffsets.resize(static_cast<size_t>(width));
        resized.bgr.resize(rowBytes * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        resized.bgr.clear();
        resized.status = ResizeStatus::TargetTooLarge;
        return resized;
    }
    for (int64_t x = 1; x <= width; ++x) {
        columnOffsets[static_cast<size_t>(x - 1)] = static_cast<size_t>(NearestSource(x, rx) - 1) * 4;
    }
    const size_t sourceStride = static_cast<size_t>(picture.width) * 4;
    size_t kept = 0;  // the source rows come in the order the target rows need them
    for (int64_t y = 1; y <= height; ++y) {
        const uint32_t sourceRowIndex = static_cast<uint32_t>(NearestSource(y, ry) - 1);
        while (picture.rows[kept] != sourceRowIndex) ++kept;
        const uint8_t* sourceRow = picture.bgra.data() + kept * sourceStride;
        uint8_t* out = resized.bgr.data() + rowBytes * static_cast<size_t>(y - 1);
        for (size_t offset : columnOffsets) {
            PixelOverWhite(sourceRow + offset, out);
            out += 3;
        }
    }
    resized.width = width;
    resized.height = height;
    resized.status = ResizeStatus::Done;
    return resized;
}

ByteString BmpFileOf(const ResizedPixels& pixels) {
    ByteString file;
    if (pixels.status != ResizeStatus::Done) return file;
    const size_t rowBytes = static_cast<size_t>(pixels.width) * 3;
    const size_t stride = static_cast<size_t>(((static_cast<int64_t>(pixels.width) * 24 + 31) >> 5) << 2);
    const size_t imageSize = bitmap_bytes::kHeadersSize + stride * static_cast<size_t>(pixels.height);
    try {
        file.assign(imageSize, 0);
    } catch (const std::bad_alloc&) {
        return ByteString();
    }
    // As Create(width, height, 24) and ToBmpBytes make it: biSizeImage 0, the top row last.
    bitmap_bytes::PutHeaders(file.data(), static_cast<uint32_t>(imageSize), pixels.width, pixels.height, 24, 0);
    for (int32_t y = 0; y < pixels.height; ++y) {
        std::memcpy(file.data() + bitmap_bytes::kHeadersSize + stride * static_cast<size_t>(pixels.height - 1 - y),
                    pixels.bgr.data() + rowBytes * static_cast<size_t>(y), rowBytes);
    }
    return file;
}

ResizeOutcome ResizeDirect(const std::string& fileBytes, int32_t width, int32_t height) {
    ResizeOutcome outcome;
    const ResizedPixels pixels = ResizeToPixels(fileBytes, width, height);
    outcome.status = pixels.status;
    if (pixels.status != ResizeStatus::Done) return outcome;
    outcome.bmp = BmpFileOf(pixels);
    if (outcome.bmp.empty()) outcome.status = ResizeStatus::TargetTooLarge;
    return outcome;
}
