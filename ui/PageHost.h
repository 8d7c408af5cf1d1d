#pragma once
#include "concurrency/RunOwner.h"
#include "ui/ControlIds.h"

#include <windows.h>

// What a page gets of the window that holds it: its controls, the page switch and the process's
// run owner. Window thread only.
//
// The host hands the page its controls' events (ui/Page.h). No handler dispatches messages but
// through a message box, a dialog or a pop-up menu (ui/ModalScope.h): long work goes on in objects
// that the window's messages drive, and a close of the window waits for the run under way to end
// (concurrency/RunOwner.h) and for an open message box, dialog or menu to close.
class PageHost {
public:
    virtual HWND Window() const = 0;
    // nullptr for an id the window has no control for.
    virtual HWND Control(ControlId id) const = 0;
    // Shows a tab page and hides the other, as a click on its tab does.
    virtual void SelectPage(TabPage page) = 0;
    virtual RunOwner& Runs() = 0;
    // Whether a close was asked for and waits for a run or a modal box to end: nothing new should
    // begin then.
    virtual bool ClosePending() const = 0;

protected:
    ~PageHost() = default;
};
