#pragma once
// A message-only window of the thread that makes it, handing every message it receives (posted
// notices, its timers) to one function. A long run keeps one: what its tasks' ends and its timer
// bring arrives as messages the thread's one message loop dispatches, so the run needs no loop of
// its own and no handler waits.
//
// Threads: made, used and destroyed on one thread. Any thread may post to Handle(): a post to a
// window that is gone fails harmlessly. The function may destroy the MessageWindow that called
// it; nothing of the object is touched after the call.
#include <windows.h>

#include <functional>
#include <memory>

class MessageWindow {
public:
    using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit MessageWindow(Handler handler);
    // Destroys the window; messages still queued for it are dropped.
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND Handle() const { return window_; }
    // A WM_TIMER with this id every interval; a second call with the same id replaces it.
    void StartTimer(UINT_PTR id, UINT intervalMs);
    void StopTimer(UINT_PTR id);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::shared_ptr<const Handler> handler_;
    HWND window_ = nullptr;
};
