#pragma once

// A control's window ID, which is also its number in the layout. The pages declare their own
// controls' IDs, each page in a range of its own (verify/VerifyControls.h, crop/CropControls.h);
// the IDs here are the ones the window itself holds.
using ControlId = int;

enum SharedControlId : int {
    kMainWindowId = 0,  // the main window itself, the parent of the layout's first rows
    选择夹1 = 1000,     // the tab control of both pages
};

// The tab page a control belongs to: shown with its page, hidden otherwise.
enum class TabPage { None, Verify, Crop };
