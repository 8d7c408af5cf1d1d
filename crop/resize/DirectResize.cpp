#include "crop/resize/DirectResize.h"

#include "crop/resize/ResizeTarget.h"
#include "imaging/BitmapByteOrder.h"
#include "imaging/OverWhite.h"
#include "imaging/decode/Orientation.h"
#include "imaging/decode/PictureDecoder.h"
#include "imaging/decode/UprightDecode.h"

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
    const uint8_t* data = reinterpret_cast<const uint8_t*>(fileBytes.data());
    const int orientation = imaging::ViewerOrientation(data, fileBytes.size());
    // The target samples the upright picture; StoredPixelAt takes each sample back to the stored
    // pixel. Each stored coordinate follows one target coordinate only: for orientations 1 to 4
    // the stored row follows the target row, for 5 to 8 (sides swapped) the target column, so
    // the rows to keep are known once the stored size is, and only they are kept: for a camera
    // picture shrunk to 365 rows, some 6 MB instead of the whole 48 MB.
    const bool rowFollowsColumn = orientation >= 5;  // ViewerOrientation gives 1 to 8
    std::vector<imaging::StoredPixel> alongX, alongY;  // per target column (at row 0) and per target row (at column 0)
    const imaging::RowPicker pick = [&](uint32_t storedWidth, uint32_t storedHeight) {
        const imaging::PictureSize upright = imaging::UprightSize(storedWidth, storedHeight, orientation);
        const int64_t rx = static_cast<int64_t>(upright.width) * 1000 / width;
        const int64_t ry = static_cast<int64_t>(upright.height) * 1000 / height;
        alongX.resize(static_cast<size_t>(width));
        alongY.resize(static_cast<size_t>(height));
        for (int64_t x = 1; x <= width; ++x) {
            const uint32_t ux = static_cast<uint32_t>(NearestSource(x, rx) - 1);
            alongX[static_cast<size_t>(x - 1)] = imaging::StoredPixelAt(ux, 0, upright.width, upright.height, orientation);
        }
        for (int64_t y = 1; y <= height; ++y) {
            const uint32_t uy = static_cast<uint32_t>(NearestSource(y, ry) - 1);
            alongY[static_cast<size_t>(y - 1)] = imaging::StoredPixelAt(0, uy, upright.width, upright.height, orientation);
        }
        std::vector<uint32_t> rows;
        rows.reserve(rowFollowsColumn ? alongX.size() : alongY.size());
        for (const imaging::StoredPixel& p : rowFollowsColumn ? alongX : alongY) rows.push_back(p.row);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    };
    const imaging::PickedRows picture = imaging::DecodePickedRows(data, fileBytes.size(), pick);
    if (picture.status != imaging::DecodeStatus::Ok) return resized;  // Undecodable

    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Per target column and per target row: the stored row's place among the kept rows for the
    // one the stored row follows, the stored column's byte offset for the other.
    std::vector<size_t> offsetsX, offsetsY;
    try {
        offsetsX.resize(static_cast<size_t>(width));
        offsetsY.resize(static_cast<size_t>(height));
        resized.bgr.resize(rowBytes * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        resized.bgr.clear();
        resized.status = ResizeStatus::TargetTooLarge;
        return resized;
    }
    const size_t sourceStride = static_cast<size_t>(picture.width) * 4;
    auto keptRowOffset = [&picture, sourceStride](uint32_t storedRow) {
        const auto at = std::lower_bound(picture.rows.begin(), picture.rows.end(), storedRow);
        return static_cast<size_t>(at - picture.rows.begin()) * sourceStride;
    };
    for (size_t x = 0; x < offsetsX.size(); ++x) {
        offsetsX[x] = rowFollowsColumn ? keptRowOffset(alongX[x].row) : size_t{alongX[x].column} * 4;
    }
    for (size_t y = 0; y < offsetsY.size(); ++y) {
        offsetsY[y] = rowFollowsColumn ? size_t{alongY[y].column} * 4 : keptRowOffset(alongY[y].row);
    }
    // A target pixel's source lies at the sum of its column's and its row's offsets.
    const uint8_t* kept = picture.bgra.data();
    for (size_t y = 0; y < offsetsY.size(); ++y) {
        const uint8_t* sourceRow = kept + offsetsY[y];
        uint8_t* out = resized.bgr.data() + rowBytes * y;
        for (size_t offset : offsetsX) {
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
