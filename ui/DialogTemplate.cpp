#include "ui/DialogTemplate.h"

#include <algorithm>

namespace {
// The window's message font, as MainWindow takes it, for the template's DS_SETFONT.
std::wstring MessageFontFace() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return L"MS Shell Dlg";
    return metrics.lfMessageFont.lfFaceName;
}
}  // namespace

DialogTemplate::DialogTemplate(const std::wstring& caption, short width, short height) {
    const DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    PutWord(LOWORD(style));
    PutWord(HIWORD(style));
    PutWord(0);  // extended style
    PutWord(0);
    countAt_ = words_.size();
    PutWord(0);  // items, counted as they are added
    PutWord(0);  // x, y
    PutWord(0);
    PutWord(static_cast<WORD>(width));
    PutWord(static_cast<WORD>(height));
    PutWord(0);  // no menu
    PutWord(0);  // the dialog class
    PutString(caption);
    PutWord(9);  // points
    PutString(MessageFontFace());
}

void DialogTemplate::PutWord(WORD value) { words_.push_back(value); }

void DialogTemplate::PutString(const std::wstring& text) {
    for (wchar_t c : text) words_.push_back(static_cast<WORD>(c));
    words_.push_back(0);
}

void DialogTemplate::AlignToDword() {
    if (words_.size() % 2 != 0) words_.push_back(0);
}

void DialogTemplate::Add(WORD id, ItemClass itemClass, DWORD style, short x, short y, short width, short height,
                         const std::wstring& text) {
    AlignToDword();
    style |= WS_CHILD | WS_VISIBLE;
    PutWord(LOWORD(style));
    PutWord(HIWORD(style));
    PutWord(0);  // extended style
    PutWord(0);
    PutWord(static_cast<WORD>(x));
    PutWord(static_cast<WORD>(y));
    PutWord(static_cast<WORD>(width));
    PutWord(static_cast<WORD>(height));
    PutWord(id);
    PutWord(0xFFFF);  // a predefined class by its atom
    PutWord(itemClass);
    PutString(text);
    PutWord(0);  // no creation data
    ++words_[countAt_];
}

INT_PTR DialogTemplate::Run(HWND owner, DLGPROC procedure, LPARAM parameter) const {
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words_.data()),
                                   owner, procedure, parameter);
}

void CentreOnOwner(HWND dialog) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    RECT box = {}, around = {};
    if (owner == nullptr || !GetWindowRect(dialog, &box) || !GetWindowRect(owner, &around)) return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    LONG x = (around.left + around.right - width) / 2, y = (around.top + around.bottom - height) / 2;
    x = std::max(work.left, std::min(x, work.right - width));
    y = std::max(work.top, std::min(y, work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
