// Copying the picture: into a new section of another depth, onto another bitmap object, onto a
// window.
#include "imaging/BitmapObject.h"

#include <new>
#include <vector>

bool 新位图操作类::ConvertBitDepth(int32_t bitDepth) {
    BITMAP bm = {};
    if (!DescribeSection(bm)) return false;
    // Built aside, so that a refused depth or a failed section leaves the picture as it was.
    新位图操作类 converted;
    if (!converted.BuildHeader(bm.bmWidth, bm.bmHeight, bitDepth) || !converted.MakeSection(screenDc_.Get())) {
        return false;
    }
    if (!BitBlt(converted.memoryDc_.Get(), 0, 0, bm.bmWidth, bm.bmHeight, memoryDc_.Get(), 0, 0, SRCCOPY)) {
        return false;
    }
    converted.RefreshBytes();
    SwapPicture(converted);  // the old picture goes with `converted`
    return true;
}

bool 新位图操作类::DrawOnto(新位图操作类& target, int32_t sourceX, int32_t sourceY, std::optional<int32_t> width,
                            std::optional<int32_t> height, int32_t targetX, int32_t targetY) {
    BITMAP bm = {};
    if (!DescribeSection(bm) || target.memoryDc_.Get() == nullptr) return false;
    // Through the target's own DC, not GetMemoryDc: the copy is flushed below, so the target's
    // direct pixel access stays exact and need not give way to GDI.
    const bool copied = BitBlt(target.memoryDc_.Get(), targetX, targetY, width.value_or(bm.bmWidth),
                               height.value_or(bm.bmHeight), memoryDc_.Get(), sourceX, sourceY, SRCCOPY) != FALSE;
    target.RefreshBytes();
    return copied;
}

bool 新位图操作类::DrawToWindow(HWND window) {
    BITMAP bm = {};
    if (!DescribeSection(bm)) return false;
    // The rows straight from the section's memory, described by the header and colour table it
    // was made from. GetDIBits may not be given a bitmap selected into a device context, as the
    // section always is into memoryDc_.
    const BITMAPINFO* described = GetInfoPointer();
    if (described == nullptr || bits_ == nullptr) return false;
    FlushGdiOutput();  // the section's memory holds every pixel drawn so far
    HDC dc = GetDC(window);
    if (dc == nullptr) return false;
    const int painted = SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(bm.bmWidth), static_cast<DWORD>(bm.bmHeight), 0,
                                          0, 0, static_cast<UINT>(bm.bmHeight), bits_, described, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
    return painted > 0;
}
