#pragma once
// A message box, dialog or pop-up menu a handler has open runs a modal loop of its own, which
// dispatches the window's messages, a close among them. While any is open the main window puts a
// close off, so the handler that opened it returns into a window that is still there.
//
// Window thread only.
#include <functional>

class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

bool ModalUiOpen();
// Told when the last open one has closed.
void SetModalsClosedListener(std::function<void()> closed);
