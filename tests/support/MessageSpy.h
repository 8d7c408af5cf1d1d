#pragma once
// Watches the messages a window receives, through a subclass of it, and either passes each on or,
// for the messages it is told to keep, answers them itself: a test sees what reaches the window
// without the window's own handling running (a pop-up menu it would show, say).
#include <windows.h>
#include <commctrl.h>

#include <functional>

namespace testsupport {

class MessageSpy {
public:
    // seen(message, wParam, lParam) is called for every message; when it gives true the message
    // is kept from the window and answered 0.
    using Seen = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;
    MessageSpy(HWND window, Seen seen) : window_(window), seen_(std::move(seen)) {
        SetWindowSubclass(window_, &Proc, kId, reinterpret_cast<DWORD_PTR>(this));
    }
    ~MessageSpy() {
        if (IsWindow(window_)) RemoveWindowSubclass(window_, &Proc, kId);
    }
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

private:
    static constexpr UINT_PTR kId = 0x5157;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
        if (reinterpret_cast<MessageSpy*>(self)->seen_(message, wParam, lParam)) return 0;
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    HWND window_;
    Seen seen_;
};

}  // namespace testsupport
