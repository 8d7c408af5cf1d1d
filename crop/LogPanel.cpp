#include "crop/LogPanel.h"

namespace {
// Adding a line to a shown list box repaints it and its scroll bar at once, some milliseconds
// under Wine, and so does turning its drawing off and on again: a run logs three lines a picture.
// The lines go in with the box's drawing off, and a timer of the box's own turns it on again a
// moment later, once for however many lines came.
constexpr char kDrawingDeferred[] = "QuillmereLogDrawingDeferred";
constexpr UINT_PTR kRedrawTimer = 0x4C4F;
constexpr UINT kRedrawDelayMs = 400;

void CALLBACK RedrawLog(HWND log, UINT, UINT_PTR timer, DWORD) {
    KillTimer(log, timer);
    RemovePropA(log, kDrawingDeferred);
    SendMessageA(log, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(log, nullptr, TRUE);
}
}  // namespace

void AppendLogLine(HWND log, const std::string& text) {
    if (GetPropA(log, kDrawingDeferred) == nullptr && SetTimer(log, kRedrawTimer, kRedrawDelayMs, &RedrawLog)) {
        SetPropA(log, kDrawingDeferred, reinterpret_cast<HANDLE>(1));
        SendMessageA(log, WM_SETREDRAW, FALSE, 0);
    }
    const LRESULT index = SendMessageA(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) SendMessageA(log, LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
    SendMessageA(log, WM_VSCROLL, SB_BOTTOM, 0);
}

void ClearLog(HWND log) { SendMessageA(log, LB_RESETCONTENT, 0, 0); }
