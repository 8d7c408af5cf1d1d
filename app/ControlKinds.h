#pragma once
#include "app/LayoutTable.h"

#include <windows.h>

// What window each kind of layout row makes: its class and styles, beside the layout's own table.
struct ControlKindRow {
    ControlKind kind;
    const char* className;
    DWORD style;  // besides WS_CHILD | WS_CLIPSIBLINGS, and WS_VISIBLE where the row is shown
    DWORD exStyle;
    bool forwardsNotifications;  // a container whose rows' notifications go on to the window
};

const ControlKindRow& KindRow(ControlKind kind);
