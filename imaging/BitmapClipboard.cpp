// Exchanging pictures with the clipboard, as CF_BITMAP.
#include "imaging/BitmapObject.h"

namespace {
// The clipboard must be opened with a window of the calling thread to be written: opened with
// none, EmptyClipboard leaves it without an owner and SetClipboardData then fails. A message-only
// window per thread serves, made on the thread's first copy; the system destroys it with its
// thread, and it stays the owner of what was copied until then.
HWND ClipboardOwner() {
    thread_local HWND owner = nullptr;
    if (owner == nullptr || !IsWindow(owner)) {
        owner =
            CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return owner;
}
}  // namespace

bool 新位图操作类::LoadFromClipboard(int32_t bitDepth) {
    Clear();
    if (!OpenClipboard(nullptr)) return false;
    // Copied before closing: once the clipboard is closed another program may empty it, and the
    // bitmap would go with it.
    const bool loaded = LoadFromHandle(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), bitDepth);
    CloseClipboard();
    return loaded;
}

bool 新位图操作类::CopyToClipboard() {
    BITMAP bm = {};
    // An empty object has nothing to offer, and must not empty the clipboard for it.
    if (!DescribeSection(bm)) return false;
    GdiObjectHandle copy(CreateCompatibleBitmap(screenDc_.Get(), bm.bmWidth, bm.bmHeight));
    {
        MemoryDcHandle copyDc(CreateCompatibleDC(nullptr));
        SelectionHandle selection;
        if (copy.Get() == nullptr || copyDc.Get() == nullptr || !selection.Select(copyDc.Get(), copy.Get()) ||
            !BitBlt(copyDc.Get(), 0, 0, bm.bmWidth, bm.bmHeight, memoryDc_.Get(), 0, 0, SRCCOPY)) {
            return false;
        }
        GdiFlush();
    }
    const HWND owner = ClipboardOwner();
    if (owner == nullptr || !OpenClipboard(owner)) return false;
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_BITMAP, copy.Get()) != nullptr;
    if (placed) copy.Release();  // the clipboard's from now on
    CloseClipboard();
    return placed;
}
