#include "concurrency/MessageWindow.h"

namespace {
constexpr char kClassName[] = "QuillmereMessageWindow";

bool RegisterClassOnce() {
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;  // replaced per window once its object is known
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}
}  // namespace

MessageWindow::MessageWindow(Handler handler) : handler_(std::make_shared<const Handler>(std::move(handler))) {
    if (!RegisterClassOnce()) return;
    window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    if (window_ == nullptr) return;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

MessageWindow::~MessageWindow() {
    if (window_ == nullptr) return;
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void MessageWindow::StartTimer(UINT_PTR id, UINT intervalMs) {
    if (window_ != nullptr) SetTimer(window_, id, intervalMs, nullptr);
}

void MessageWindow::StopTimer(UINT_PTR id) {
    if (window_ != nullptr) KillTimer(window_, id);
}

LRESULT CALLBACK MessageWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* self = reinterpret_cast<const MessageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || (message != WM_TIMER && message < WM_APP)) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // The handler is held for the call: it may destroy this object, and with it its own copy.
    const std::shared_ptr<const Handler> handler = self->handler_;
    (*handler)(message, wParam, lParam);
    return 0;
}
