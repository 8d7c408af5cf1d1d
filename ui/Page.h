#pragma once
#include <windows.h>

#include <optional>

// A tab page of the main window: it owns its state and handles its controls' events. The window
// hands every WM_COMMAND and WM_NOTIFY to each page until one takes it. Window thread only.
class Page {
public:
    virtual ~Page() = default;
    // A click (BN_CLICKED, a menu command), a text change (EN_CHANGE) or another notification
    // code of a control; false when the id is not one of the page's.
    virtual bool OnCommand(int id, int code) = 0;
    // A control's WM_NOTIFY; empty when it is not one of the page's.
    virtual std::optional<LRESULT> OnNotify(const NMHDR& header) = 0;
    // The window is being destroyed, its controls still there: the page lets go of what it
    // attached to them. No event comes after it.
    virtual void OnWindowDestroyed() {}
};
