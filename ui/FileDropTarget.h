#pragma once
// The OLE drop target that takes files (CF_HDROP) dropped from the shell onto a window: 拖放对象1
// on the crop view, and the drops onto the record grid and the source list. Window thread only;
// the thread must have OLE initialised.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

using FilesDropped = std::function<void(const std::string& droppedText)>;

// Registers the window as a drop target whose drops hand their dropped-file text to dropped. The
// window's owner revokes it (RevokeDragDrop) before the window goes. False when it cannot be
// registered (no OLE on the thread, or the window has a target already).
bool RegisterFileDropTarget(HWND window, FilesDropped dropped);

// The dropped-file text of a drop: its one path, or, for several files, every path followed by
// CR LF.
std::string DroppedFileText(HDROP drop);

// The paths of a drop in the order given, as code page 936 text; a path that code page cannot
// spell is left out, as the folder scans leave out such names.
std::vector<std::string> DroppedPaths(HDROP drop);

// A drop onto a control, handled where the control's other events are, as a WM_NOTIFY with the
// control's id and this code. The program the drop came from waits until the drop returns, so it
// is handed on afterwards: posted to the control's top-level window as kFilesDroppedMessage,
// whose lParam is a FilesDroppedNotification the receiver owns and passes on as that WM_NOTIFY.
constexpr UINT kFilesDroppedNotification = 0x5201;
constexpr UINT kFilesDroppedMessage = WM_APP + 0x52;
struct FilesDroppedNotification {
    NMHDR header;
    std::vector<std::string> paths;  // DroppedPaths
};
// Registers the control as a drop target whose drops are handed on as above. The control's owner
// revokes it (RevokeDragDrop) before the control goes.
bool RegisterDropNotifier(HWND control);
